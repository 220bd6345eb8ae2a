#pragma once

#include <QByteArray>
#include <QString>

namespace ombrelis {

// Listings are 8-bit text in the Windows-1252 code page.
QString fromAnsi(const QByteArray &bytes);

// Converts text to Windows-1252; throws a RefusedInput ListingError naming
// the field (e.g. "La clé", "Le message 3") and the first character that
// has no byte in that code page.
QByteArray toAnsi(const QString &text, const QString &fieldName);

} // namespace ombrelis
