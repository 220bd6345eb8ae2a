#include "core/text_encoding.h"

#include "files/failure.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace ombrelis {

namespace {

constexpr const char *Windows1252 = "windows-1252";

// QString::fromUcs4 would drop a U+FEFF as a byte order mark.
QString characterText(char32_t codePoint)
{
    return QStringView(QChar::fromUcs4(codePoint)).toString();
}

bool inWindows1252(char32_t codePoint)
{
    QStringEncoder encoder(Windows1252);
    // The conversion runs when its result is taken; only its error flag matters.
    const QByteArray converted = encoder.encode(characterText(codePoint));
    return !encoder.hasError();
}

[[noreturn]] void refuseCharacter(const QString &text, const QString &fieldName)
{
    const QList<uint> codePoints = text.toUcs4();
    const auto missing = std::find_if_not(codePoints.cbegin(), codePoints.cend(),
                                          [](uint codePoint) { return inWindows1252(codePoint); });
    if (missing == codePoints.cend()) {
        throw Failure(Failure::Kind::RefusedInput,
                      QStringLiteral("%1 ne peut pas être converti en Windows-1252").arg(fieldName));
    }
    throw Failure(Failure::Kind::RefusedInput,
                  QStringLiteral("%1 contient le caractère %2, absent du jeu Windows-1252")
                      .arg(fieldName, characterLabel(*missing)));
}

} // namespace

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    // A U+FEFF the text holds is a character of it, not a byte order mark.
    QStringDecoder decoder = encoding == TextEncoding::Utf8
        ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
        : QStringDecoder(Windows1252);
    return decoder.decode(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding, const QString &fieldName)
{
    if (encoding == TextEncoding::Utf8) {
        // Only a lone surrogate has no UTF-8 form: it does not come back.
        QByteArray bytes = text.toUtf8();
        if (decodeText(bytes, TextEncoding::Utf8) != text)
            throw Failure(Failure::Kind::RefusedInput, QStringLiteral("%1 n'est pas un texte Unicode valide").arg(fieldName));
        return bytes;
    }
    QStringEncoder encoder(Windows1252);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        refuseCharacter(text, fieldName);
    return bytes;
}

bool isValidUtf8(const QByteArray &bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}

TextEncoding likelyEncoding(const QByteArray &bytes)
{
    const bool beyondAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) > 127; });
    return beyondAscii && isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString codePointName(char32_t codePoint)
{
    return QStringLiteral("U+") + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
}

QString characterLabel(char32_t codePoint)
{
    return QStringLiteral("« %1 » (%2)").arg(characterText(codePoint), codePointName(codePoint));
}

} // namespace ombrelis
