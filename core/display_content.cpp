#include "core/display_content.h"

#include "core/decoder_text.h"

namespace ombrelis {

namespace {

// The display is made from the bytes this save wrote, never from the file
// read back, which another process may have replaced in between.
QStringList savedDisplay(const QByteArray &written, bool ajouteDecrypte, ProgramStrings strings)
{
    QStringList display = listingLines(written, textEncoding(strings)) << QString();
    if (ajouteDecrypte)
        display += DecoderLines(strings);
    return display;
}

} // namespace

QStringList saveAndShow(const ListingInput &input, bool ajouteDecrypte, const QString &path)
{
    return savedDisplay(writeListing(input, path), ajouteDecrypte, input.strings);
}

QStringList reloadDisplay(const QByteArray &listing, std::optional<TextEncoding> encoding)
{
    return listingLines(listing, encoding.value_or(likelyEncoding(listing))) << QString();
}

QStringList displayBeforeZero(QStringList display)
{
    for (qsizetype i = 0; i < display.size(); ++i) {
        const qsizetype zero = display[i].indexOf(QChar(0));
        if (zero >= 0) {
            display[i].truncate(zero);
            display.resize(display[i].isEmpty() ? i : i + 1);
            return display << QString();
        }
    }
    return display;
}

QStringList writtenListingDisplay(const QByteArray &written, bool ajouteDecrypte, ProgramStrings strings)
{
    return savedDisplay(written, ajouteDecrypte, strings);
}

} // namespace ombrelis
