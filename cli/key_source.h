#pragma once

#include <QString>

// Where the command-line tool takes its key from: the --key value, the first
// line of a key file ("-" for standard input), a key drawn at random, or the
// OMBRELIS_KEY variable.
struct KeySource
{
    QString keyOption;      // --key, when given
    QString keyFileOption;  // --key-file, when given
    bool hasKeyOption = false;
    bool hasKeyFileOption = false;
    bool randomKey = false; // --random-key
};

// Throws CliUsageError when the key is given twice or not at all, and an
// InputOutput ListingError when the key file cannot be read. A key drawn at
// random is told on standard error, the only place the user can learn it.
QString resolveKey(const KeySource &source);

struct CliUsageError
{
    QString message;
};
