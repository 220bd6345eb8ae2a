/*
 * Converts between QString and Windows-1252 bytes with Qt's codecs. Decoding never throws. When
 * encoding fails, the text is scanned again one code point at a time, each through a fresh
 * encoder, so that the RefusedInput error can name the first code point at fault.
 */
#include "ansi_text.h"

#include "listing_error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ombrelis {

namespace {

constexpr const char *CodePage = "windows-1252";

bool isEncodable(char32_t codePoint)
{
    QStringEncoder encoder(CodePage);
    // The conversion runs when its result is taken; only its error flag matters.
    const QByteArray converted = encoder.encode(QString::fromUcs4(&codePoint, 1));
    return !encoder.hasError();
}

[[noreturn]] void refuseCharacter(const QString &text, const QString &fieldName)
{
    for (const uint ucs4 : text.toUcs4()) {
        const char32_t codePoint = ucs4;
        if (isEncodable(codePoint))
            continue;
        // The code point in upper-case hex, padded to at least four digits: 0x3B1 gives 03B1, and
        // a code point above U+FFFF keeps all its digits.
        const QString hex = QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
        throw ListingError(ListingError::Kind::RefusedInput,
                           QStringLiteral("%1 contient le caractère « %2 » (U+%3), absent du jeu Windows-1252")
                               .arg(fieldName, QString::fromUcs4(&codePoint, 1), hex));
    }
    // Reached only when every code point encodes on its own but the whole text does not; the error
    // then names just the field.
    throw ListingError(ListingError::Kind::RefusedInput,
                       QStringLiteral("%1 ne peut pas être converti en Windows-1252").arg(fieldName));
}

} // namespace

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString &text, const QString &fieldName)
{
    QStringEncoder encoder(CodePage);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        refuseCharacter(text, fieldName);
    return bytes;
}

} // namespace ombrelis
