#pragma once

#include "code_listing.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

namespace ombrelis {

// What a code listing declares, as bytes.
struct ParsedListing
{
    QByteArray cle;
    std::array<std::optional<QByteArray>, MessageSlotCount> comments;  // plain messages, from "// messN"
    std::array<std::optional<QByteArray>, MessageSlotCount> constants; // enciphered messages, "_messN"
};

// A listing that cannot be read, with the line at fault (0: the file as a whole).
class ListingParseError : public std::runtime_error
{
public:
    ListingParseError(int line, const QString &reason);

    int line() const { return m_line; }
    QString reason() const;

private:
    int m_line;
};

// Parses a listing as written by this tool (quoted runs with doubled
// apostrophes and #n character constants), and also as older listings hold
// it: raw bytes between the apostrophes, line ends excepted.
ParsedListing parseListing(const QByteArray &bytes);

// The bytes of one Pascal string constant, "'ab'#13'cd'" giving "ab\rcd";
// nothing when the text is not such a constant.
std::optional<QByteArray> parsePascalString(const QByteArray &literal);

} // namespace ombrelis
