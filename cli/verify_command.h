#pragma once

#include <QString>

// Checks that every enciphered constant of the listing at path decodes back
// to the message on its comment line; prints one French line per message and
// a summary. Returns the exit status: 0 all match, 3 some do not, 2 the file
// is no listing it can read, 1 the file cannot be read at all.
int verifyListingFile(const QString &path);
