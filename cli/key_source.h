#pragma once

#include <QString>

// Where the command-line tool takes its key from: the --key value, the first
// line of a key file ("-" for standard input), or the OMBRELIS_KEY variable.
struct KeySource
{
    QString keyOption;      // --key, when given
    QString keyFileOption;  // --key-file, when given
    bool hasKeyOption = false;
    bool hasKeyFileOption = false;
};

// Throws CliUsageError when the key is given twice or not at all, and an
// InputOutput ListingError when the key file cannot be read.
QString resolveKey(const KeySource &source);

struct CliUsageError
{
    QString message;
};
