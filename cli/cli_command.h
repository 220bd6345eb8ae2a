#pragma once

#include <QByteArray>
#include <QList>

// Runs ombrelis-cli with the bytes of its command-line arguments (program
// name first) and returns its exit status.
int runCliCommand(const QList<QByteArray> &arguments);
