#pragma once

#include <QString>

// Refuses, with a RefusedInput Failure, to write the listing to the very
// file standard output or standard error goes to (such as -o /dev/stdout
// with the output redirected to a file): replacing it would lose what else
// goes there.
void refuseStandardStreamFile(const QString &path);
