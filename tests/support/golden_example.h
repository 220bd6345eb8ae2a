#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The example the README shows: key "A", message "ab" in slot 1. Under a
// one-byte key the shift is the key byte alone: 'a' + 'A' = 162, 'b' + 'A' = 163.
namespace golden {

inline const QString cle = QStringLiteral("A");
inline const QString message = QStringLiteral("ab");
inline const QByteArray enciphered("\xa2\xa3");
inline const QByteArray listing("CONST\r\n   cle = 'A';\r\n  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n");
// What the display shows after saving it: the listing and one empty line.
inline const QStringList display{"CONST", "   cle = 'A';", "  // mess1 = 'ab'", "    _mess1 = #162#163;", ""};

} // namespace golden
