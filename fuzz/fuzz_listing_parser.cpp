// The listing parser of --verify, from any bytes; and the property that a
// listing this tool writes always parses and verifies, whatever the key and
// messages (taken from the input) hold.
#include "code_listing.h"
#include "listing_error.h"
#include "listing_input.h"
#include "listing_verifier.h"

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
        const auto checks = ombrelis::verifyListing(ombrelis::parseListing(bytes));
        (void)ombrelis::verificationReport(checks);
    } catch (const ombrelis::ListingParseError &) {
    }
}

// The input split at byte 0xFF into a key and up to five messages, each read
// as Windows-1252 text.
void writtenListingVerifies(const QByteArray &bytes)
{
    const QList<QByteArray> parts = bytes.split('\xff');
    ombrelis::MessageSlots messages;
    for (qsizetype i = 1; i < parts.size() && i <= ombrelis::MessageSlotCount; ++i)
        messages[i - 1] = QString::fromLatin1(parts[i]);
    ombrelis::AnsiListingInput input;
    try {
        input = ombrelis::checkedListingInput(QString::fromLatin1(parts.value(0)), messages);
    } catch (const ombrelis::ListingError &) {
        return; // input the listing refuses
    }
    const ombrelis::ParsedListing parsed = ombrelis::parseListing(ombrelis::codeListing(input.cle, input.messages));
    check(parsed.cle == input.cle);
    for (int slot = 0; slot < ombrelis::MessageSlotCount; ++slot)
        check(parsed.comments[slot].has_value() == !input.messages[slot].isEmpty());
    check(ombrelis::allMatch(ombrelis::verifyListing(parsed)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseAnything(bytes);
    writtenListingVerifies(bytes);
    return 0;
}
