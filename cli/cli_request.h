#pragma once

#include "cli/key_source.h"
#include "core/listing_form.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <optional>

// What one run of ombrelis-cli is asked to do, decided once from its
// arguments.
struct CliRequest
{
    enum class Mode { Write, Reload, Verify, CheckBinary, Help, Version };

    Mode mode = Mode::Write;
    QString listingPath;       // the listing (or the unit) written or read
    // As asked; unset, a listing is written for 8-bit Windows-1252 strings
    // and read in the encoding its bytes read best in.
    std::optional<ombrelis::ListingForm> strings;
    KeySource key;
    QStringList messages;      // positional messages, slot 1 first
    std::optional<QString> messagesFile;
    bool named = false;        // messages-file lines are NAME=TEXT
    std::optional<QString> unitName; // write a unit of that name rather than a listing
    bool decoder = false;
    bool show = false;         // print the display even where a build log would keep its texts
    QString program;           // --check-binary
    QStringList listingPaths;  // --check-binary: the listings and units searched for
    std::optional<QString> textsFile; // --check-binary: more texts to search for, one a line

    // Whether the run prints what the window would display, texts included:
    // not for a unit or a messages file, which builds run, unless asked.
    bool printsDisplay() const { return show || (!unitName && !messagesFile); }
};

// The options of ombrelis-cli and the rules of how they combine.
class CliParser
{
public:
    CliParser();

    // Throws a RefusedInput Failure for bad usage: an unknown option, a
    // missing value, options that do not go together.
    CliRequest parse(const QStringList &arguments);

    QString helpText() const { return m_parser.helpText(); }

private:
    void refuseRepeated() const;
    void refuseIncompatible(const CliRequest &request) const;
    void refuseIncompatibleWrite(const CliRequest &request) const;
    QString listingPath(const CliRequest &request, const QStringList &positional) const;
    QStringList searchedListings(const CliRequest &request, const QStringList &positional) const;
    std::optional<CliRequest::Mode> chosenMode() const;

    QCommandLineParser m_parser;
    QCommandLineOption m_decoder;
    QCommandLineOption m_output;
    QCommandLineOption m_key;
    QCommandLineOption m_keyFile;
    QCommandLineOption m_randomKey;
    QCommandLineOption m_keyEnv;
    QCommandLineOption m_encoding;
    QCommandLineOption m_messagesFile;
    QCommandLineOption m_named;
    QCommandLineOption m_unit;
    QCommandLineOption m_show;
    QCommandLineOption m_reload;
    QCommandLineOption m_verify;
    QCommandLineOption m_checkBinary;
    QCommandLineOption m_texts;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};
