#pragma once

#include <QStringList>

// Exit statuses of ombrelis-cli.
enum CliExitStatus {
    CliSuccess = 0,
    CliInputOutputFailure = 1,
    CliUsageFailure = 2, // bad usage, refused input, or a file that is no listing
    CliMismatch = 3,     // --verify: a message does not match its constant
};

// Runs ombrelis-cli with its command-line arguments (program name first)
// and returns its exit status.
int runCliCommand(const QStringList &arguments);
