#pragma once

#include <QStringView>

namespace ombrelis {

// An identifier as Pascal compilers read it: an ASCII letter or an
// underscore, then ASCII letters, digits and underscores. Capitals and
// small letters are alike in it.
bool isPascalIdentifier(QStringView name);

// A word that Free Pascal or Delphi reserve in one of their modes: it
// cannot name a unit.
bool isReservedWord(QStringView name);

// The longest name Ombrelis writes: the oldest compilers tell names apart
// by their first 63 characters only.
constexpr qsizetype MaxWrittenIdentifier = 63;

} // namespace ombrelis
