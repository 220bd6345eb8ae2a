#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace ombrelis {

// An identifier as Pascal compilers read it: an ASCII letter or an
// underscore, then ASCII letters, digits and underscores. Capitals and
// small letters are alike in it.
constexpr bool isIdentifierStart(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

constexpr bool isIdentifierPart(char32_t c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isPascalIdentifier(QStringView name);

// How many bytes of the identifier that text starts with: 0 when it starts
// with none.
qsizetype identifierLength(QByteArrayView text);

// A word that Free Pascal or Delphi reserve in one of their modes: it
// cannot name a unit.
bool isReservedWord(QStringView name);

// The longest name Ombrelis writes: the oldest compilers tell names apart
// by their first 63 characters only.
constexpr qsizetype MaxWrittenIdentifier = 63;

// The longest names a program can use: Free Pascal 3.2 declares names of
// up to 255 characters and takes none longer, but finds none past 127
// again when the program refers to it.
constexpr qsizetype MaxFoundIdentifier = 127;
constexpr qsizetype MaxDeclaredIdentifier = 255;

// Why a program cannot use a name of that many characters, in French
// ("le compilateur n'en prend pas plus de 255"), or an empty text.
QString identifierLengthProblem(qsizetype characters);

} // namespace ombrelis
