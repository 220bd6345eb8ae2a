#pragma once

#include "core/listing_parser.h"
#include "core/listing_form.h"
#include "core/text_encoding.h"

#include <QStringList>

#include <optional>

namespace ombrelis {

struct MessageCheck
{
    enum class Outcome {
        Matches,
        Differs,
        NoComment,
        NoConstant,
        TooLong,
        NoKey,
        ReadAsUtf8,
        NotUtf8,
        NonCharacter,
        NoWindows1252Character,
        ReadOtherwise, // the same bytes, another text in the file's encoding
    };

    QByteArray name;
    Outcome outcome = Outcome::Matches;
    qsizetype firstDifference = 0; // 0-based, when Differs
    QByteArray plain;              // from the comment
    QByteArray decoded;            // the constant deciphered under the listing's key
    TextEncoding commentEncoding = TextEncoding::Windows1252; // the file's, the comment read in it
    TextEncoding textEncoding = TextEncoding::Windows1252;    // the form's, the decoded text read in it
};

struct Verification
{
    QString fileProblem; // empty when a program may include the file as it is
    QString keyProblem;  // empty when the decoder can use the key
    QString formProblem; // empty when the listing is of the form asked for
    QList<MessageCheck> checks;

    bool conforms() const;
    // One French line for a file that cannot be included, one for a form
    // that does not suit, one for a bad key, one per message, then a
    // summary line.
    QStringList report() const;
};

// Checks that the decoder can use the listing's key and read back every
// message, then deciphers every constant with the key and compares the text
// it is in the form's encoding with its comment read in the file's (UTF-8
// where it starts with a byte order mark or reads as UTF-8, else
// Windows-1252), in the listing's order: the same bytes read in two
// encodings are two texts. The encoding is the form's: said, or for byte
// arrays UTF-8; unsaid for strings, the one of UTF-8 and Windows-1252 in
// which the most messages conform, the same for all. It also tells how many
// characters the key has; without one, the key is counted in the readings
// its bytes allow (UTF-8 for byte arrays; UTF-8 where they are UTF-8, and
// Windows-1252) and the shortest holds: an ASCII listing may have been
// written for either.
Verification verifyListing(const ParsedListing &listing, std::optional<TextEncoding> encoding);

// Why the listing is not of the form asked for, or an empty text: a unit
// whose decode() is another form's, string constants where byte arrays are
// asked, byte arrays where string constants are.
QString formProblem(const ParsedListing &listing, ListingForm strings);

} // namespace ombrelis
