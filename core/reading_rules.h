#pragma once

#include "core/pascal_tokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ombrelis {

// What the reading of a listing notes that a compiler would not read as the
// listing looks, or that a program would not get back as it was written.
enum class ReadingFact {
    // Tokens the compiler does not read as they look.
    IllegalCharacter,
    OpenString,
    OpenComment,
    NestedComment,
    EndOfFileMark,
    ZeroAfterName,
    Directive,
    // What a string constant holds.
    ZeroQuoted,
    UnicodeCharacter,
    IncompleteString,
    RawBeyondAscii,
    // What the file holds.
    EndsInLineComment,
    ByteOrderMark,
    // What a deciphered message holds.
    UnassignedWindows1252Byte,
};

// A refused listing is not read at all; one that does not conform is read,
// and its report says what a program would not get.
enum class ReadingVerdict { Refused, NotConforming };

struct ReadingRule
{
    ReadingFact fact;
    ReadingVerdict verdict;
    // French, with %1, %2 for what readingMessage() is given.
    QString message;
};

// Every fact with its verdict and its message, one rule a fact.
const QList<ReadingRule> &readingRules();

ReadingVerdict verdictOf(ReadingFact fact);

// The fact's message with its blanks filled: for IllegalCharacter the
// byte's value and how it shows, for the string facts what holds the
// string ("la clé", "la constante _m") then, for UnicodeCharacter, the
// character as written.
QString readingMessage(ReadingFact fact, const QStringList &filling = {});

// What an Unreadable token or a directive is, nothing for any other token.
std::optional<ReadingFact> tokenFact(const PascalToken &token);

// The message of a token's fact, its byte named; empty for a token the
// compiler reads as it looks.
QString tokenMessage(const PascalToken &token);

// What a string constant holds that a compiler reads otherwise than it
// looks, in the order it is told.
QList<ReadingFact> stringFacts(const PascalString &string);

} // namespace ombrelis
