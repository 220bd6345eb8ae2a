#pragma once

#include <QStringList>

// Runs ombrelis-cli with its command-line arguments (program name first)
// and returns its exit status.
int runCliCommand(const QStringList &arguments);
