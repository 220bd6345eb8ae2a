#pragma once

#include <QStringList>

// Exit statuses of ombrelis-cli.
enum CliExitStatus {
    CliSuccess = 0,
    CliInputOutputFailure = 1,
    CliUsageFailure = 2, // bad usage or refused input
};

// Runs ombrelis-cli with its command-line arguments (program name first)
// and returns its exit status.
int runCliCommand(const QStringList &arguments);
