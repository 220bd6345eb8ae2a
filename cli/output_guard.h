#pragma once

#include <QString>

// Files the listing must not replace. Each refuses with a RefusedInput
// Failure naming the path.

// The very file standard output or standard error goes to (such as
// -o /dev/stdout with the output redirected to a file): replacing it would
// lose what else goes there.
void refuseStandardStreamFile(const QString &path);

// A file the same command reads, whatever the name it goes by (a link, a
// path through another directory, standard input when input is "-"): the
// listing would replace what it was made from. role names the input, "le
// fichier des messages".
void refuseInputFile(const QString &path, const QString &input, const QString &role);
