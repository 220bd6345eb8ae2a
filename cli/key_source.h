#pragma once

#include <QString>

#include <optional>

// Where the command-line tool takes its key from: the --key value, the first
// line of a key file ("-" for standard input), a key drawn at random, the
// environment variable named by --key-env, or else the OMBRELIS_KEY
// variable. The command line gives at most one.
struct KeySource
{
    std::optional<QString> key;
    std::optional<QString> keyFile;
    std::optional<QString> variable;
    bool random = false;

    bool isGiven() const { return key || keyFile || variable || random; }
};

struct ResolvedKey
{
    QString cle;
    bool drawn = false; // drawn at random: the user learns it only if told
};

// Throws a RefusedInput Failure when no key is given at all or the variable
// named is unset or empty (the failure names it, never its value), and an
// InputOutput one when the key file cannot be read.
ResolvedKey resolveKey(const KeySource &source);
