// The Pascal tokenizer and the listing parser of --verify, from any bytes;
// and the property that a listing or a unit this tool writes always parses
// and verifies, whatever the key and messages (taken from the input) hold,
// for every kind of program strings, whether the reader is told its
// encoding or not.
#include "base/failure.h"
#include "core/code_listing.h"
#include "core/code_unit.h"
#include "core/listing_input.h"
#include "core/listing_verifier.h"
#include "core/pascal_tokenizer.h"

#include <algorithm>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A byte 0 too, which the compiler reads as a space.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

bool allBlank(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), isBlank);
}

// Counts the line ends of bytes [from, to): CR LF, CR and LF.
void countLines(const QByteArray &bytes, qsizetype from, qsizetype to, int &line, qsizetype &lineStart)
{
    for (qsizetype i = from; i < to; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
}

// Blanks, and any ^Z among them: the compiler stops at the first, and
// leaves nothing unread.
bool allBlankOrEndOfFileMarks(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return isBlank(c) || c == '\x1a'; });
}

// Tokens cover the source in order with nothing but blanks between them,
// each at the line and column its place gives; the reading ends early only
// where the compiler's stops: at ^Z, in a comment opened inside another.
void tokensCoverTheSource(const QByteArray &bytes)
{
    using Problem = ombrelis::PascalToken::Problem;
    ombrelis::PascalTokenizer tokenizer(bytes);
    qsizetype read = 0;
    int line = 1;
    qsizetype lineStart = 0;
    Problem last = Problem::None;
    while (const std::optional<ombrelis::PascalToken> token = tokenizer.next()) {
        const qsizetype at = token->text.data() - bytes.constData();
        check(!token->text.isEmpty() && at >= read && at + token->text.size() <= bytes.size());
        // The mark ends a comment or a string it stands in: only it is given.
        check(token->problem == Problem::EndOfFileMark || allBlank(QByteArrayView(bytes).sliced(read, at - read)));
        countLines(bytes, read, at, line, lineStart);
        check(token->line == line && token->column == at - lineStart + 1);
        countLines(bytes, at, at + token->text.size(), line, lineStart);
        check((token->kind == ombrelis::PascalToken::Kind::Unreadable) == (token->problem != Problem::None));
        read = at + token->text.size();
        last = token->problem;
    }
    const bool stopped = last == Problem::EndOfFileMark || last == Problem::NestedComment;
    check(stopped || allBlankOrEndOfFileMarks(QByteArrayView(bytes).sliced(read)));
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
void writtenListingVerifies(const QByteArray &bytes, ombrelis::ListingForm strings)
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
    const QByteArray listing = ombrelis::codeListing(input);
    const ombrelis::ParsedListing parsed = ombrelis::parseListing(listing);
    // Windows-1252 texts whose bytes read as UTF-8 make a file shown, and
    // verified, as UTF-8: its comments say other texts than its constants'
    // in that form, and conform only when the form is not said.
    const bool commentsReadOtherwise = encoding == ombrelis::TextEncoding::Windows1252
        && ombrelis::likelyEncoding(listing) == ombrelis::TextEncoding::Utf8;
    check(parsed.cle == input.cle);
    check(parsed.entries.size() == input.entries.size());
    for (qsizetype i = 0; i < parsed.entries.size(); ++i)
        check(parsed.entries[i].name == input.entries[i].name && parsed.entries[i].comment == input.entries[i].plain);
    // As asked, and as --verify reads it when not told how.
    check(ombrelis::verifyListing(parsed, encoding).conforms() == !commentsReadOtherwise);
    check(ombrelis::verifyListing(parsed, std::nullopt).conforms());

    const ombrelis::ParsedListing unit = ombrelis::parseListing(ombrelis::codeUnit(input, "Secrets"));
    check(unit.unitName == "Secrets" && unit.unitStrings == strings);
    check(unit.cle == parsed.cle && unit.entries.size() == parsed.entries.size());
    for (qsizetype i = 0; i < unit.entries.size(); ++i) {
        check(unit.entries[i].comment == parsed.entries[i].comment
              && unit.entries[i].constant == parsed.entries[i].constant);
    }
    check(ombrelis::verifyListing(unit, encoding).conforms() == !commentsReadOtherwise);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tokensCoverTheSource(bytes);
    parseAnything(bytes);
    for (const ombrelis::ListingForm strings : ombrelis::AllListingForms)
        writtenListingVerifies(bytes, strings);
    return 0;
}
