#include "core/text_encoding.h"

#include "base/failure.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace ombrelis {

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F; every other byte is
// the Latin-1 character of its value. The five bytes it leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control character of their
// value, as Windows reads them, so that any bytes read as Windows-1252 and
// written back are the same bytes.
constexpr std::array<char16_t, 32> HighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t windows1252Character(quint8 byte)
{
    return byte >= 0x80 && byte <= 0x9F ? HighCharacters[byte - 0x80] : char16_t(byte);
}

std::optional<char> windows1252Byte(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return char(codePoint);
    const auto found = std::find(HighCharacters.cbegin(), HighCharacters.cend(), codePoint);
    if (found == HighCharacters.cend())
        return std::nullopt;
    return char(0x80 + (found - HighCharacters.cbegin()));
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.cbegin(), bytes.cend(), text.begin(),
                   [](char c) { return QChar(windows1252Character(quint8(c))); });
    return text;
}

QByteArray toWindows1252(const QString &text, const QString &fieldName)
{
    if (std::optional<QByteArray> bytes = windows1252Bytes(text))
        return *bytes;
    const QList<uint> codePoints = text.toUcs4();
    const auto missing = std::find_if(codePoints.cbegin(), codePoints.cend(),
                                      [](uint codePoint) { return !windows1252Byte(codePoint); });
    // Named by its code point alone: the text may be a key, and a build log
    // keeps what is said.
    throw Failure(Failure::Kind::RefusedInput, QStringLiteral("%1 contient le caractère %2, absent du jeu Windows-1252")
                                                   .arg(fieldName, codePointName(*missing)));
}

} // namespace

std::optional<QByteArray> windows1252Bytes(const QString &text)
{
    QByteArray bytes;
    for (const uint codePoint : text.toUcs4()) {
        const std::optional<char> byte = windows1252Byte(codePoint);
        if (!byte)
            return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252)
        return fromWindows1252(bytes);
    // A U+FEFF the text holds is a character of it, not a byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding, const QString &fieldName)
{
    if (encoding == TextEncoding::Windows1252)
        return toWindows1252(text, fieldName);
    // Only a lone surrogate has no UTF-8 form: it does not come back.
    QByteArray bytes = text.toUtf8();
    if (decodeText(bytes, TextEncoding::Utf8) != text) {
        throw Failure(Failure::Kind::RefusedInput,
                      QStringLiteral("%1 n'est pas un texte Unicode valide").arg(fieldName));
    }
    return bytes;
}

bool isValidUtf8(const QByteArray &bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}

bool isUnassignedWindows1252Byte(quint8 byte)
{
    return byte >= 0x80 && byte <= 0x9F && windows1252Character(byte) == byte;
}

QList<quint8> unassignedWindows1252Bytes()
{
    QList<quint8> bytes;
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (isUnassignedWindows1252Byte(quint8(byte)))
            bytes << quint8(byte);
    }
    return bytes;
}

bool isTextIn(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return bytes.isValidUtf8();
    return std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return isUnassignedWindows1252Byte(quint8(c)); });
}

TextEncoding likelyEncoding(const QByteArray &bytes)
{
    const bool beyondAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) > 127; });
    return beyondAscii && isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::optional<char32_t> firstNonCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    const auto found = std::find_if(codePoints.cbegin(), codePoints.cend(),
                                    [](uint c) { return QChar::isNonCharacter(c); });
    if (found == codePoints.cend())
        return std::nullopt;
    return *found;
}

QString codePointName(char32_t codePoint)
{
    return QStringLiteral("U+") + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
}

} // namespace ombrelis
