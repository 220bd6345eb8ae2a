/*
 * Builds the display lines for a listing just written or read back, and picks the encoding a
 * read-back listing is shown in. reloadEncoding parses the bytes up to any zero byte and gathers
 * the encodings the declarations allow. It puts the chosen form's encoding first and keeps the
 * first encoding in which every message comment matches its deciphered constant. A listing that
 * fails to parse is shown in the chosen form's encoding.
 */
#include "core/display_content.h"

#include "base/failure.h"
#include "core/cipher.h"
#include "core/decoder_text.h"
#include "core/listing_parser.h"

#include <algorithm>

namespace ombrelis {

namespace {

// The encodings a listing's declarations allow its texts.
QList<TextEncoding> declaredEncodings(const ParsedListing &listing)
{
    // A unit's tail is written for one form, so only that form's encoding is offered.
    if (listing.unitStrings)
        return {textEncoding(*listing.unitStrings)};
    if (listing.form == ConstantForm::ByteArrays)
        return {TextEncoding::Utf8};
    return {TextEncoding::Windows1252, TextEncoding::Utf8};
}

// Whether every comment, read in the encoding, says the text its constant
// deciphers to in that encoding: the same bytes, a text of that encoding.
bool commentsAgree(const ParsedListing &listing, TextEncoding encoding)
{
    if (listing.cle.isEmpty())
        return true;
    return std::all_of(listing.entries.cbegin(), listing.entries.cend(), [&](const ParsedEntry &entry) {
        // An entry without both a comment and a constant has nothing to compare, so it never rules
        // an encoding out.
        if (!entry.comment || !entry.constant)
            return true;
        const QByteArray text = decode(listing.cle, *entry.constant);
        return *entry.comment == text && isTextIn(text, encoding);
    });
}

} // namespace

TextEncoding reloadEncoding(const QByteArray &listing, ListingForm chosen)
{
    const TextEncoding preferred = textEncoding(chosen);
    // The display ends at a zero byte: what it shows is what is read.
    const qsizetype zero = listing.indexOf('\0');
    ParsedListing parsed;
    try {
        parsed = parseListing(zero < 0 ? listing : listing.first(zero));
    } catch (const Failure &) {
        return preferred;
    }
    QList<TextEncoding> candidates = declaredEncodings(parsed);
    // The preferred encoding moves to the front only if the declarations allow it; with byte
    // arrays and Windows-1252 chosen, UTF-8 stays the only candidate.
    if (candidates.removeAll(preferred) > 0)
        candidates.prepend(preferred);
    const auto agreeing = std::find_if(candidates.cbegin(), candidates.cend(),
                                       [&](TextEncoding encoding) { return commentsAgree(parsed, encoding); });
    // With no agreeing encoding the first candidate is taken, which is the preferred one whenever
    // it was allowed.
    return agreeing != candidates.cend() ? *agreeing : candidates.first();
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
            // A zero at the start of the third line keeps two lines; a zero mid-line also keeps
            // that line's text before it.
            display.resize(display[i].isEmpty() ? i : i + 1);
            return display << QString();
        }
    }
    return display;
}

QStringList writtenListingDisplay(const QByteArray &written, bool ajouteDecrypte, ListingForm strings)
{
    QStringList display = listingLines(written, textEncoding(strings)) << QString();
    if (ajouteDecrypte)
        display += DecoderLines(strings);
    return display;
}

} // namespace ombrelis
