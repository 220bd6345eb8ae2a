// The listing parser of --verify, from any bytes; and the property that a
// listing this tool writes always parses and verifies, whatever the key and
// messages (taken from the input) hold, for every kind of program strings,
// whether the reader is told its encoding or not.
#include "core/code_listing.h"
#include "core/listing_input.h"
#include "core/listing_verifier.h"
#include "files/failure.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void parseAnything(const QByteArray &bytes)
{
    try {
        (void)ombrelis::verifyListing(ombrelis::parseListing(bytes), ombrelis::TextEncoding::Windows1252).report();
    } catch (const ombrelis::Failure &) {
    }
}

// The input split at byte 0xFF into a key and message slots, each read as
// Latin-1 text for a Windows-1252 listing and as UTF-8 for the others.
void writtenListingVerifies(const QByteArray &bytes, ombrelis::ProgramStrings strings)
{
    const ombrelis::TextEncoding encoding = ombrelis::textEncoding(strings);
    const QList<QByteArray> parts = bytes.split('\xff');
    const auto text = [&](const QByteArray &part) {
        return encoding == ombrelis::TextEncoding::Utf8 ? QString::fromUtf8(part) : QString::fromLatin1(part);
    };
    ombrelis::MessageSlots messages;
    for (qsizetype i = 1; i < parts.size(); ++i)
        messages << text(parts[i]);
    ombrelis::ListingInput input;
    try {
        input = ombrelis::checkedListingInput(text(parts.value(0)), ombrelis::slotMessages(messages), strings);
    } catch (const ombrelis::Failure &) {
        return; // input the listing refuses
    }
    const ombrelis::ParsedListing parsed = ombrelis::parseListing(ombrelis::codeListing(input));
    check(parsed.cle == input.cle);
    check(parsed.entries.size() == input.entries.size());
    for (qsizetype i = 0; i < parsed.entries.size(); ++i)
        check(parsed.entries[i].name == input.entries[i].name && parsed.entries[i].comment == input.entries[i].plain);
    // As asked, and as --verify reads it when not told how.
    check(ombrelis::verifyListing(parsed, encoding).conforms());
    check(ombrelis::verifyListing(parsed, std::nullopt).conforms());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseAnything(bytes);
    for (const ombrelis::ProgramStrings strings : ombrelis::AllProgramStrings)
        writtenListingVerifies(bytes, strings);
    return 0;
}
