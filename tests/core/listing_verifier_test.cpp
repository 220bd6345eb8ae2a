/*
 * Tests the listing verifier and the listing parser through three tests, all starting from the raw
 * bytes of a listing. The first writes a listing with codeListing, then parses and verifies it. A
 * parameterised table passes hand-written listings to the same two calls and compares the whole
 * report and the conforms flag. A second table passes listings that parseListing must refuse, and
 * checks the Failure's kind, line and message. Parsing always comes first: verifyListing works on
 * what parseListing returns, together with the encoding the caller gives, or none.
 */
#include "base/failure.h"
#include "core/code_listing.h"
#include "core/listing_verifier.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

using ombrelis::TextEncoding;

namespace {

using ::PrintTo;

// Checks that the writer's output passes the verifier's own checks. The listing is built from a
// key and five slots, then parsed and verified as Windows-1252. The key holds a tab and an
// apostrophe. Slot 3 holds accented letters and an apostrophe. Slot 5 is 254 apostrophes, the
// longest message the table below accepts, since a 255-byte message is reported as one the decoder
// would never stop on.
TEST(ListingVerifier, EveryListingTheWriterMakesVerifies)
{
    // Under this key the first message enciphers to bytes that need escaping.
    const QByteArray listing = ombrelis::codeListing(slotInput(QStringLiteral("A\t'"),
        {QStringLiteral("\u00c8\u00f6\u00e5\u00e5u"), "", QStringLiteral("l'été"), "", QString(254, u'\'')}));
    // verifyListing takes the parsed listing, not the bytes. If parseListing throws a Failure
    // here, gtest reports the exception and the test fails.
    const auto verification = ombrelis::verifyListing(ombrelis::parseListing(listing), TextEncoding::Windows1252);
    // A single problem with the file, the key or one message would make this false, as rows of the
    // table below show.
    EXPECT_TRUE(verification.conforms());
    // Slots 2 and 4 are empty strings and get no line in the expected report. The count line says
    // 3 messages, not 5 slots, so it counts written messages.
    EXPECT_EQ(verification.report(), (QStringList{"Message 1 : conforme", "Message 3 : conforme",
                                                  "Message 5 : conforme", "3 message(s) conforme(s) sur 3."}));
}

// One row of the report table: a listing given as raw bytes, and what verifyListing must say of
// it.
struct ReportCase
{
    // Label of the case. The test body does not read it; the table passes NameFromWhat to name its
    // cases.
    const char *what;
    // The file's bytes exactly as saved, including line ends, byte order marks, zero bytes and
    // end-of-file marks. A row that holds a zero byte passes an explicit length, because a C
    // string literal would stop at that byte.
    QByteArray listing;
    // Every line of the report, in order. The whole list is compared, so a missing, extra or
    // reordered line fails the row. File and key problems come before the message lines, and a
    // count line ends the report unless there is no message at all.
    QStringList report;
    // The overall verdict, which is not the same as every message line being conforme. The byte
    // order mark row and the final-comment row have all messages conforme yet expect false. A
    // listing with no message at all expects true.
    bool conforms;
    // The encoding the caller gives for the messages: Windows-1252 unless a row sets another.
    // std::nullopt means no encoding is given, and the rows show the verifier then goes by the
    // file. The same Windows-1252 text whose bytes read as UTF-8 fails when Windows-1252 is given,
    // and conforms when nothing is given.
    std::optional<TextEncoding> encoding = TextEncoding::Windows1252;
};

// Empty fixture; it only carries a ReportCase to the TEST_P body through GetParam.
class VerificationReport : public testing::TestWithParam<ReportCase>
{
};

// Runs one row: parse, verify with the row's encoding, then compare the report and the conforms
// flag.
TEST_P(VerificationReport, SaysWhyAListingDoesOrDoesNotConform)
{
    // A worked row: under headA's key, 'a' (97) is written #162 and 'b' (98) is written #163. In
    // the hand-edited row the comment says 'ac', but #162#163 decodes to 'ab', so the report names
    // character 2, « c » against « b ». In the control-byte row, #75 decodes to 10. The report
    // writes that byte #10 rather than quoting it.
    const ReportCase &c = GetParam();
    // parseListing must succeed for every row of this table. Listings that parseListing itself
    // refuses are in RefusedListingTable below.
    const auto verification = ombrelis::verifyListing(ombrelis::parseListing(c.listing), c.encoding);
    // EXPECT_EQ rather than ASSERT_EQ lets both checks run, so a row can show a wrong report and a
    // wrong flag in a single run.
    EXPECT_EQ(verification.report(), c.report);
    // The flag is checked on its own, because the report alone does not settle it. For example, a
    // key over 20 characters with no message gives a report with no message line, yet expects
    // false.
    EXPECT_EQ(verification.conforms(), c.conforms);
}

// Under key "A" each enciphered byte is the plain byte plus 65: "ab" is #162#163.
const QByteArray headA = "CONST\r\n   cle = 'A';\r\n";

// Builds the expected report line for message 1 when its comment, read in the file's encoding, is
// not the text decode gives in the encoding the caller gives. The slot number is fixed at 1, so
// this fits only rows whose mismatched message is the first.
QString readOtherwise(const char *file, const char *form)
{
    // Both arguments are Latin-1 C strings such as "UTF-8" and "Windows-1252"; arg fills %1 with
    // the file's encoding and %2 with the given one.
    return QStringLiteral("Message 1 : son commentaire, lu en %1 comme le fichier, n'est pas le texte que decode rend "
                          "en %2 : la liste n'est pas de cette forme")
        .arg(QLatin1String(file), QLatin1String(form));
}

// Two comments of the same bytes, "été" in UTF-8; the first constant
// deciphers to its UTF-8, the second to its Windows-1252.
const QByteArray twoEncodings = headA + "  // mess1 = '\xc3\xa9t\xc3\xa9'\r\n    _mess1 = #4#234#181#4#234;\r\n"
                                        "  // mess2 = '\xc3\xa9t\xc3\xa9'\r\n    _mess2 = #42#181#42;\r\n";

// Expected file-level line for a listing that starts with the UTF-8 byte order mark. In the rows
// that use it, this line comes before the message lines, and the listing does not conform even
// when all its messages do.
const QString byteOrderMarkProblem = QStringLiteral(
    "Fichier : il commence par une marque d'ordre des octets UTF-8 (BOM), avec laquelle Free Pascal refuse de "
    "l'inclure ({$I}) dans une source qui n'est pas en UTF-8 ; enregistrez-le sans");

// Rows built on headA can be checked by hand with the plus-65 rule taken modulo 256. In the
// Windows-1252 listing saved as UTF-8, #169 is 'h' (104) and #42 is 233, é in Windows-1252, while
// the comment holds é as the UTF-8 bytes 195 169. In the byte-array row, $A2 is 162, that is 'a',
// and (163) is 'b' against a comment of 'a', so message 2 differs at character 1. The 255-byte
// message is one past the 254-byte limit, and the key of 21 'k' is one past the 20 characters
// allowed.
INSTANTIATE_TEST_SUITE_P(
    ListingVerifier, VerificationReport,
    testing::Values(
        ReportCase{"hand edited comment", headA + "  // mess1 = 'ac'\r\n    _mess1 = #162#163;\r\n"
                                                  "  // mess2 = 'a'\r\n    _mess2 = #162;\r\n",
                   {"Message 1 : diffère au caractère 2 (commentaire : « c », constante décodée : « b »)",
                    "Message 2 : conforme", "1 message(s) conforme(s) sur 2."},
                   false},
        // A control byte is shown as Pascal writes it; a shorter side ends.
        ReportCase{"control byte and end of text", headA + "  // mess1 = 'ab'\r\n    _mess1 = #162#75;\r\n"
                                                            "  // mess2 = 'ab'\r\n    _mess2 = #162;\r\n",
                   {"Message 1 : diffère au caractère 2 (commentaire : « b », constante décodée : #10)",
                    "Message 2 : diffère au caractère 2 (commentaire : « b », constante décodée : fin du texte)",
                    "0 message(s) conforme(s) sur 2."},
                   false},
        ReportCase{"comment without constant and constant without comment",
                   "CONST\n   cle = 'A';\n  // mess2 = 'a'\n    _mess4 = #162;\n",
                   {"Message 2 : le commentaire « // mess2 » n'a pas de constante _mess2",
                    "Message 4 : la constante _mess4 n'a pas de commentaire « // mess4 »",
                    "0 message(s) conforme(s) sur 2."},
                   false},
        ReportCase{"no message", headA, {"Aucun message dans la liste."}, true},
        // Free Pascal refuses to include such a file in a source it reads
        // otherwise than as UTF-8.
        ReportCase{"saved with a byte order mark", "\xef\xbb\xbf" + headA + "  // mess1 = 'a'\r\n    _mess1 = #162;\r\n",
                   {byteOrderMarkProblem, "Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, false},
        // Written byte for byte by older tools: a control byte and bytes past
        // 127 inside the quotes. Free Pascal reads its source as UTF-8 in
        // its delphiunicode mode, whatever the file: they are other bytes there.
        ReportCase{"old raw listing", headA + "  // mess1 = '!\xc0'\r\n    _mess1 = 'b\x01';\r\n"
                                              "  // mess2 = 'x\xe6y'\r\n    _mess2 = '\xb9\x27\x27\xba';\r\n",
                   {"Message 1 : conforme",
                    "Message 2 : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "1 message(s) conforme(s) sur 2."},
                   false},
        // What a compiler reads and passes by: comments, blank lines.
        ReportCase{"comments where Pascal allows them",
                   "{ secrets }\r\nCONST // généré\r\n   cle = 'A'; // la clé\r\n\r\n  // note libre\r\n"
                   "  // mess1 = 'ab'\r\n    _mess1 = #162#163; { fin }\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        ReportCase{"comments inside a byte array",
                   "CONST\r\n   cle : array[0..0] of Byte = (65);\r\n  // mess1 = 'ab'\r\n"
                   "    _mess1 : array[0..1] of Byte = ( // les octets\r\n      162, { a } (* b *) 163); // fin\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true, TextEncoding::Utf8},
        ReportCase{"slot numbers past nine and named constants",
                   headA + "  // mess12 = 'a'\r\n    _mess12 = #162;\r\n  // GREETING = 'b'\r\n    _GREETING = #163;\r\n",
                   {"Message 12 : conforme", "Message GREETING : conforme", "2 message(s) conforme(s) sur 2."},
                   true},
        // The decoder's byte counters wrap after 255: it would loop for ever.
        ReportCase{"message over 254 bytes",
                   headA + "  // mess1 = '" + QByteArray(255, 'a') + "'\r\n    _mess1 = " + QByteArray("#162").repeated(255) + ";\r\n",
                   {"Message 1 : plus de 254 octets, le décodeur ne s'arrêterait pas", "0 message(s) conforme(s) sur 1."},
                   false},
        ReportCase{"empty key", "CONST\r\n   cle = '';\r\n  // mess1 = 'a'\r\n    _mess1 = #162;\r\n",
                   {"Clé : vide, le décodeur ne peut rien en tirer", "Message 1 : invérifiable sans clé",
                    "0 message(s) conforme(s) sur 1."},
                   false},
        ReportCase{"key over 20 characters", "CONST\r\n   cle = '" + QByteArray(21, 'k') + "';\r\n",
                   {"Clé : 21 caractères, plus que les 20 permis", "Aucun message dans la liste."}, false},
        // Twenty two-byte characters: 40 bytes, yet 20 characters.
        ReportCase{"utf8 key of 20 characters", "CONST\r\n   cle = " + QByteArray("#195#169").repeated(20) + ";\r\n",
                   {"Aucun message dans la liste."}, true, TextEncoding::Utf8},
        // Byte arrays may be written in hexadecimal and over several lines.
        ReportCase{"byte arrays", "CONST\r\n   cle : array[0..0] of Byte = (65);\r\n  // mess1 = 'ab'\r\n"
                                  "    _mess1 : array[0..1] of Byte = (\r\n      $A2,\r\n      163);\r\n"
                                  "  // mess2 = 'a'\r\n    _mess2 : ARRAY [ 1 .. 1 ] OF BYTE = (163);\r\n",
                   {"Message 1 : conforme",
                    "Message 2 : diffère au caractère 1 (commentaire : « a », constante décodée : « b »)",
                    "1 message(s) conforme(s) sur 2."},
                   false, TextEncoding::Utf8},
        // Raw bytes past 127 are the bytes only to a compiler that reads the
        // source as it stands, not as UTF-8.
        ReportCase{"old raw listing read as utf-8", headA + "  // mess1 = 'ab'\r\n    _mess1 = '\xa2\xa3';\r\n",
                   {"Message 1 : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false, TextEncoding::Utf8},
        ReportCase{"old raw listing with a byte order mark",
                   "\xef\xbb\xbf" + headA + "  // mess1 = 'ab'\r\n    _mess1 = '\xa2\xa3';\r\n",
                   {byteOrderMarkProblem, "Message 1 : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false},
        // A file that reads as UTF-8 may be compiled so: its raw bytes are
        // then not what they seem, unless Windows-1252 was said.
        ReportCase{"raw bytes in a file that reads as utf-8, no encoding said",
                   "CONST\r\n   cle = #0;\r\n  // mess1 = '\xc3\xa9t\xc3\xa9'\r\n    _mess1 = '\xc3\xa9t\xc3\xa9';\r\n",
                   {"Message 1 : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false, std::nullopt},
        ReportCase{"raw bytes in a file that reads as utf-8, said windows-1252",
                   "CONST\r\n   cle = #0;\r\n  // mess1 = '\xc3\xa9t\xc3\xa9'\r\n    _mess1 = '\xc3\xa9t\xc3\xa9';\r\n",
                   {"Message 1 : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false},
        // Included, a "//" comment with no line end after it goes on over
        // the rest of the line that includes the file.
        ReportCase{"a final comment with no line end", headA + "  // mess1 = 'ab'\r\n    _mess1 = #162#163; // fin",
                   {"Fichier : il finit sur un commentaire « // » sans fin de ligne, qui, inclus ({$I}), se poursuit "
                    "sur le reste de la ligne qui l'inclut ; finissez-le par une fin de ligne",
                    "Message 1 : conforme", "1 message(s) conforme(s) sur 1."},
                   false},
        // Windows-1252 gives five bytes no character: decode makes them "?".
        ReportCase{"a byte without a windows-1252 character", headA + "  // mess1 = 'a\x81'\r\n    _mess1 = #162#194;\r\n",
                   {"Message 1 : déchiffrée, elle contient un octet sans caractère en Windows-1252 (129, 141, 143, "
                    "144 ou 157), que decode rend par « ? »",
                    "0 message(s) conforme(s) sur 1."},
                   false},
        // An editor may save the listing in another encoding than its
        // constants': the comment still says their text.
        ReportCase{"a windows-1252 listing saved as utf-8",
                   headA + "  // mess1 = 'h\xc3\xa9'\r\n    _mess1 = #169#42;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        // The comment is read in the file's encoding, always: bytes alike
        // are another text in another encoding. A Windows-1252 text whose
        // bytes happen to read as UTF-8 ("ï»¿" is the UTF-8 byte order
        // mark) makes a file every editor shows, and --verify reads, as
        // UTF-8: the same bytes as a UTF-8 listing of the text they read as.
        ReportCase{"windows-1252 text whose bytes read as utf-8",
                   headA + "  // mess1 = 'n\xef\xbb\xbf'\r\n    _mess1 = #175#48#252#0;\r\n",
                   {readOtherwise("UTF-8", "Windows-1252"), "0 message(s) conforme(s) sur 1."}, false},
        ReportCase{"windows-1252 text whose bytes read as utf-8, no encoding said",
                   headA + "  // mess1 = 'n\xef\xbb\xbf'\r\n    _mess1 = #175#48#252#0;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true, std::nullopt},
        ReportCase{"utf-8 listing verified as windows-1252",
                   headA + "  // mess1 = 'Vid\xc3\xa9o'\r\n    _mess1 = #151#170#165#4#234#176;\r\n",
                   {readOtherwise("UTF-8", "Windows-1252"), "0 message(s) conforme(s) sur 1."}, false},
        ReportCase{"utf-8 listing verified as utf-8",
                   headA + "  // mess1 = 'Vid\xc3\xa9o'\r\n    _mess1 = #151#170#165#4#234#176;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true, TextEncoding::Utf8},
        // One decode() gives every message: the same comment cannot say the
        // UTF-8 text of one constant and the Windows-1252 text of another.
        ReportCase{"two encodings in one listing, said windows-1252", twoEncodings,
                   {readOtherwise("UTF-8", "Windows-1252"), "Message 2 : conforme", "1 message(s) conforme(s) sur 2."},
                   false},
        ReportCase{"two encodings in one listing, said utf-8", twoEncodings,
                   {"Message 1 : conforme",
                    "Message 2 : déchiffrée, ce n'est pas du texte UTF-8, que le programme attend",
                    "1 message(s) conforme(s) sur 2."},
                   false, TextEncoding::Utf8},
        // A byte that is no UTF-8 makes the file Windows-1252, its comments
        // with it.
        ReportCase{"two encodings in a windows-1252 file", twoEncodings + "  // mess3 = '\xe9'\r\n    _mess3 = #42;\r\n",
                   {"Message 1 : conforme",
                    "Message 2 : diffère au caractère 1 (commentaire : #195, constante décodée : #233)",
                    "Message 3 : conforme", "2 message(s) conforme(s) sur 3."},
                   false, std::nullopt},
        ReportCase{"two encodings in one listing, no encoding said", twoEncodings,
                   {"Message 1 : conforme",
                    "Message 2 : diffère au caractère 1 (commentaire : #195, constante décodée : #233)",
                    "1 message(s) conforme(s) sur 2."},
                   false, std::nullopt},
        // The 16-bit decoder rebuilds its text from UTF-8.
        ReportCase{"byte array deciphered to other bytes than utf-8",
                   "CONST\r\n   cle : array[0..0] of Byte = (0);\r\n  // mess1 = '\xe9t\xe9'\r\n"
                   "    _mess1 : array[0..2] of Byte = (233, 116, 233);\r\n",
                   {"Message 1 : déchiffrée, ce n'est pas du texte UTF-8, que le programme attend",
                    "0 message(s) conforme(s) sur 1."},
                   false, std::nullopt},
        ReportCase{"strings deciphered to other bytes than utf-8, checked as utf-8",
                   "CONST\r\n   cle = #0;\r\n  // mess1 = '\xe9t\xe9'\r\n    _mess1 = #233't'#233;\r\n",
                   {"Message 1 : déchiffrée, ce n'est pas du texte UTF-8, que le programme attend",
                    "0 message(s) conforme(s) sur 1."},
                   false, TextEncoding::Utf8},
        ReportCase{"raw bytes in the key of a file that reads as utf-8",
                   "CONST\r\n   cle = 'Cl\xc3\xa9';\r\n",
                   {"Clé : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en "
                    "UTF-8 ne lit pas tel quel",
                    "Aucun message dans la liste."},
                   false, std::nullopt},
        ReportCase{"byte array key over 20 characters",
                   "CONST\r\n   cle : array[0..20] of Byte = (" + QByteArray("65, ").repeated(20) + "65);\r\n",
                   {"Clé : 21 caractères, plus que les 20 permis", "Aucun message dans la liste."}, false,
                   TextEncoding::Utf8},
        // Read as the compiler reads them, whatever the lines.
        ReportCase{"two constants on one line", "CONST\ncle = 'A';\n_a = 'x'; _b = 'y';\n",
                   {"Message a : la constante _a n'a pas de commentaire « // a »",
                    "Message b : la constante _b n'a pas de commentaire « // b »", "0 message(s) conforme(s) sur 2."},
                   false},
        ReportCase{"comment going on over the next lines",
                   "CONST\ncle = 'A'; {\n_mess1 = #162#163;\n//} _mess1 = 'zz';\n",
                   {"Message 1 : la constante _mess1 n'a pas de commentaire « // mess1 »",
                    "0 message(s) conforme(s) sur 1."},
                   false},
        ReportCase{"declarations laid out as Pascal allows",
                   "CONST cle\r\n= 'A'; (* la clé,\r\n sur deux lignes *) // mess1 = 'pas un message'\r\n"
                   "  // mess1 = 'ab'\r\n  // mess2 = 'a'\r\n_mess1 =\r\n #162#163; _mess2\r\n = #162 ;",
                   {"Message 1 : conforme", "Message 2 : conforme", "2 message(s) conforme(s) sur 2."}, true},
        ReportCase{"name of 127 characters", headA + "  // " + QByteArray(126, 'm') + " = 'a'\r\n    _" +
                                                 QByteArray(126, 'm') + " = #162;\r\n",
                   {"Message " + QString(126, u'm') + " : conforme", "1 message(s) conforme(s) sur 1."}, true},
        // The 16-bit decode() rebuilds its text with UTF8ToString, which
        // turns U+FFFE and U+FFFF into "?".
        ReportCase{"byte array deciphered to a noncharacter",
                   "CONST\r\n   cle : array[0..0] of Byte = (0);\r\n  // mess1 = '\xef\xbf\xbex'\r\n"
                   "    _mess1 : array[0..3] of Byte = (239, 191, 190, 120);\r\n",
                   {"Message 1 : déchiffrée, elle contient U+FFFE, un non-caractère d'Unicode, que decode ne rend pas "
                    "tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false, std::nullopt},
        ReportCase{"strings deciphered to U+FFFF, checked as utf-8",
                   "CONST\r\n   cle = #0;\r\n  // mess1 = '\xef\xbf\xbf'\r\n    _mess1 = #239#191#191;\r\n",
                   {"Message 1 : déchiffrée, elle contient U+FFFF, un non-caractère d'Unicode, que decode ne rend pas "
                    "tel quel",
                    "0 message(s) conforme(s) sur 1."},
                   false, TextEncoding::Utf8},
        // Every other noncharacter comes back as it is.
        ReportCase{"strings deciphered to other noncharacters, checked as utf-8",
                   "CONST\r\n   cle = #0;\r\n  // mess1 = '\xef\xb7\x90\xf4\x8f\xbf\xbf'\r\n"
                   "    _mess1 = #239#183#144#244#143#191#191;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true, TextEncoding::Utf8},
        // What the compiler takes as it looks.
        ReportCase{"escaped names", "CONST\r\n   &cle = 'A';\r\n  // mess1 = 'ab'\r\n    &_mess1 = #162#163;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        ReportCase{"comment line after a comment", headA + "  {1} // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        ReportCase{"comment of one kind in the other",
                   headA + "(* { *) { (* }\r\n  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        ReportCase{"zero bytes as blanks",
                   QByteArray("CONST\r\n   cle = 'A';\0\r\n  // mess1 = 'ab'\r\n \0   _mess1 = #162#163;\r\n\0", 68),
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true},
        ReportCase{"end-of-file mark at the end", headA + "  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n\x1a",
                   {"Message 1 : conforme", "1 message(s) conforme(s) sur 1."}, true}),
    NameFromWhat());

// Expected message for a declaration the parser does not read. It names the two forms that are
// read: a quoted string with #n characters, and a Byte array. The rows use it for a byte array
// that is never closed and for a packed array.
QString declarationNotRead(const char *name)
{
    // %1 is the constant's name as the listing writes it, such as _m or cle.
    return QStringLiteral("la déclaration de %1 n'est pas lue : seules « NOM = 'texte'#n; » et "
                          "« NOM : array[0..N] of Byte = (n, …); » le sont")
        .arg(QLatin1String(name));
}

// One row of the refusal table: a listing parseListing must throw on, with the line and the reason
// expected.
struct RefusedListing
{
    // Label of the case, used only for naming, as in ReportCase.
    const char *what;
    // The file's bytes. Rows that hold a zero byte give an explicit length so the listing does not
    // stop at that byte.
    QByteArray listing;
    int line;
    // Text of the Failure, compared whole. Some rows share a text: the end-of-file mark message is
    // expected for a ^Z in a constant, in a comment, and before the end of the file.
    QString reason;
};

// Empty fixture; it only carries a RefusedListing to the TEST_P body.
class RefusedListingTable : public testing::TestWithParam<RefusedListing>
{
};

// Each row must make parseListing throw ombrelis::Failure. Kind, line and message are all checked,
// so a refusal for another reason fails the row, even one on the right line.
TEST_P(RefusedListingTable, NamesTheLineAndTheReason)
{
    // The try block spans the call and FAIL, so the catch block is reached only through a throw.
    try {
        // The result is discarded; only whether the call throws, and what it throws, matters.
        ombrelis::parseListing(GetParam().listing);
        // Reached only if parseListing returned. FAIL() records a fatal failure and returns from
        // the test body.
        FAIL() << "parsed";
    } catch (const ombrelis::Failure &failure) {
        // Every row here expects NotAListing, including those refused because the compiler would
        // read the bytes otherwise, such as a zero byte inside quotes.
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::NotAListing);
        // Worked numbers from the rows: array[0..2] declares 2 - 0 + 1 = 3 values while its list
        // gives 2. Bounds of 0..9223372036854775807 declare 9223372036854775808 values, 2^63, and
        // the message still prints that count. A 20-digit upper bound, past 2^64 - 1, gets the
        // out-of-reach message instead.
        EXPECT_EQ(failure.line(), GetParam().line);
        // The message carries the names and values as the listing writes them, so a row compares
        // them character for character: _m, cle, « x », « $+41 », « #0195 ».
        EXPECT_EQ(failure.message(), GetParam().reason);
    }
}

// Names count their leading underscore: _ followed by 127 'm' is 128 characters, one over 127, and
// _ followed by 255 'm' is 256 characters, one over 255. Names compare without regard to case, so
// _a and _A are the same constant and cle and CLE are the same key. A key read as a string cannot
// go with byte-array constants, nor the other way round, and a constant declared before the key is
// refused.
INSTANTIATE_TEST_SUITE_P(
    ListingParser, RefusedListingTable,
    testing::Values(
        RefusedListing{"not a listing", "program x;\n", 1, "« CONST » attendu"},
        RefusedListing{"empty file", "", 0, "le fichier ne contient aucune liste de codes"},
        RefusedListing{"no key", "CONST\n", 0, "la clé « cle » n'est pas déclarée"},
        RefusedListing{"unexpected line", "CONST\ncle = 'k';\n\nbegin\n", 4, "ligne inattendue dans une liste de codes"},
        RefusedListing{"character constant over 255", "CONST\ncle = 'k';\n_mess1 = #300;\n", 3,
                       "la constante _mess1 n'est pas une chaîne lisible"},
        RefusedListing{"constant twice", "CONST\ncle = 'k';\n_mess1 = 'a';\n_mess1 = 'b';\n", 4,
                       "constante de mess1 en double"},
        RefusedListing{"constants differing only by case", "CONST\ncle = 'k';\n_a = 'x';\n_A = 'y';\n", 4,
                       "constante de A en double"},
        RefusedListing{"message before the key", "CONST\n_mess1 = 'a';\ncle = 'k';\n", 2,
                       "constante de mess1 avant la clé"},
        RefusedListing{"unreadable key", "CONST\ncle = k;\n", 2, "la clé n'est pas une chaîne lisible"},
        RefusedListing{"byte value over 255", "CONST\ncle : array[0..0] of Byte = (65);\n_m : array[0..1] of Byte =\n(1,\n256);\n",
                       3, "la valeur 256 de _m n'est pas un octet (0 à 255)"},
        RefusedListing{"byte value not a number", "CONST\ncle : array[0..1] of Byte = (65, x);\n", 2,
                       "la valeur « x » de la clé n'est pas un nombre"},
        RefusedListing{"fewer values than the bounds", "CONST\ncle : array[0..2] of Byte = (65, 66);\n", 2,
                       "la clé déclare 3 valeur(s) (array[0..2]) et en donne 2"},
        RefusedListing{"more values than the bounds", "CONST\ncle : array[0..0] of Byte = (65);\n"
                                                      "_m : array[5..5] of Byte = (1, 2);\n",
                       3, "_m déclare 1 valeur(s) (array[5..5]) et en donne 2"},
        RefusedListing{"byte array never closed", "CONST\ncle : array[0..0] of Byte = (65);\n_m : array[0..0] of Byte = (1,\n",
                       3, declarationNotRead("_m")},
        // Read otherwise by the compiler than by a plain reading of the bytes.
        RefusedListing{"zero byte inside the quotes", QByteArray("CONST\ncle = 'A';\n_m = 'a\0b';\n", 29), 3,
                       "la constante _m contient un octet 0 entre apostrophes, que le compilateur lit comme une espace"},
        RefusedListing{"end-of-file mark in a constant", "CONST\ncle = 'A';\n_m = 'a\x1a';\n", 3,
                       "octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit"},
        RefusedListing{"end-of-file mark in a comment", "CONST\ncle = 'A';\n// m = 'a\x1a'\n_m = #162;\n", 3,
                       "octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit"},
        RefusedListing{"single apostrophe in a raw constant", "CONST\ncle = 'A';\n_m = '\xb9'\xba';\n", 3,
                       "la constante _m contient une apostrophe seule entre ses apostrophes : le compilateur ne la lit pas "
                       "ainsi"},
        // Free Pascal 3.2 declares them, but "Identifier not found" where
        // the program uses them.
        RefusedListing{"names alike in their first 127 characters",
                       "CONST\ncle = 'A';\n_" + QByteArray(130, 'n') + "x = 'a';\n_" + QByteArray(130, 'N') + "y = 'b';\n",
                       3, "le nom _" + QString(130, u'n') + "x a 132 caractères : le compilateur ne retrouve pas un "
                                                             "nom de plus de 127 caractères"},
        RefusedListing{"name of 128 characters", "CONST\ncle = 'A';\n_" + QByteArray(127, 'm') + " = 'a';\n", 3,
                       "le nom _" + QString(127, u'm') + " a 128 caractères : le compilateur ne retrouve pas un nom de "
                                                         "plus de 127 caractères"},
        // Read by the compiler, refused here with the construct named.
        RefusedListing{"concatenated constant", "CONST\ncle = 'A';\n_m = 'abc' + 'def';\n", 3,
                       "la constante _m joint des chaînes par « + », ce qui n'est pas lu ici"},
        RefusedListing{"binary value", "CONST\ncle : array[0..0] of Byte = (%1000001);\n", 2,
                       "la valeur « %1000001 » de la clé n'est pas lue : seules les décimales et les hexadécimales "
                       "($A9) le sont"},
        RefusedListing{"signed hexadecimal value", "CONST\ncle : array[0..0] of Byte = ($+41);\n", 2,
                       "la valeur « $+41 » de la clé n'est pas un nombre"},
        RefusedListing{"hexadecimal with a C prefix", "CONST\ncle : array[0..0] of Byte = ($0x41);\n", 2,
                       "la valeur « $0x41 » de la clé n'est pas un nombre"},
        RefusedListing{"bounds past any count", "CONST\ncle : array[0..9223372036854775807] of Byte = (65);\n", 2,
                       "la clé déclare 9223372036854775808 valeur(s) (array[0..9223372036854775807]) et en donne 1"},
        RefusedListing{"bounds out of reach", "CONST\ncle : array[0..99999999999999999999] of Byte = (65);\n", 2,
                       "les bornes de la clé (array[0..99999999999999999999]) sont hors de portée"},
        RefusedListing{"packed array", "CONST\ncle : packed array[0..0] of Byte = (65);\n", 2,
                       declarationNotRead("cle")},
        // Comments some modes read otherwise than others.
        RefusedListing{"comment in a comment", "CONST\ncle = 'A';\n{{} _m = #162; (*} _m = 'zz'; (* *)\n", 3,
                       "un commentaire ouvert dans un autre n'est pas lu"},
        RefusedListing{"compiler directive", "CONST\ncle = 'A';\n{$define _m:=_n}\n", 3,
                       "une directive de compilation ({$…}) n'est pas lue"},
        RefusedListing{"name longer than a compiler takes",
                       "CONST\ncle = 'A';\n_" + QByteArray(255, 'm') + " = 'a';\n", 3,
                       "le nom _" + QString(255, u'm') + " a 256 caractères : le compilateur n'en prend pas plus "
                                                         "de 255"},
        RefusedListing{"string key with byte array constants",
                       "CONST\ncle = 'A';\n_m : array[0..0] of Byte = (1);\n", 3,
                       "la constante _m est un tableau d'octets, la clé une chaîne"},
        RefusedListing{"byte array key with string constants",
                       "CONST\ncle : array[0..0] of Byte = (65);\n_m = 'a';\n", 3,
                       "la constante _m est une chaîne, la clé un tableau d'octets"},
        RefusedListing{"key declared twice", "CONST\ncle = 'A';\nCLE = 'B';\n", 3, "la clé est déclarée deux fois"},
        // With -FcUTF8 Free Pascal stores #0195 as the two bytes of U+00C3.
        RefusedListing{"character constant of four digits", "CONST\ncle = 'A';\n_m = 'a'#0195;\n", 3,
                       "la constante _m écrit « #0195 » : un caractère écrit avec plus de trois chiffres (deux en "
                       "hexadécimal) est lu par le compilateur comme un caractère Unicode, et toute la chaîne avec lui, "
                       "non comme un octet"},
        RefusedListing{"hexadecimal character constant of four digits", "CONST\ncle = #$00C3;\n", 2,
                       "la clé écrit « #$00C3 » : un caractère écrit avec plus de trois chiffres (deux en hexadécimal) "
                       "est lu par le compilateur comme un caractère Unicode, et toute la chaîne avec lui, non comme un "
                       "octet"},
        // Blanks to a reader of Latin-1 or Unicode text, not to the compiler.
        RefusedListing{"no-break space beside a byte value", "CONST\ncle : array[0..0] of Byte = (65\xa0);\n", 2,
                       "octet 160 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce caractère, "
                       "qu'il ne lit pas"},
        RefusedListing{"next line byte before a byte value",
                       "CONST\ncle : array[0..0] of Byte = (65);\n_m : array[0..1] of Byte = (1,\n\x85" "2);\n", 4,
                       "octet 133 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce caractère, "
                       "qu'il ne lit pas"},
        RefusedListing{"utf-8 no-break space before a declaration", "CONST\n\xc2\xa0" "cle = 'A';\n", 2,
                       "octet 194 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce caractère, "
                       "qu'il ne lit pas"},
        RefusedListing{"zero byte right after a name", QByteArray("CONST\ncle\0= 'A';\n", 17), 2,
                       "octet 0 juste après un nom : le compilateur saute l'octet qui le suit"},
        RefusedListing{"end-of-file mark before the end", "CONST\ncle = 'A';\n\x1a_m = #162;\n", 3,
                       "octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit"},
        RefusedListing{"stray closing brace", "CONST\ncle = 'A'; }\n", 2,
                       "octet 125 (« } ») hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce "
                       "caractère, qu'il ne lit pas"},
        RefusedListing{"comment never closed", "CONST\ncle = 'A';\n{ fin\n\n", 3,
                       "un commentaire ouvert ici ne se ferme pas : le compilateur lit tout le reste du fichier comme "
                       "un commentaire"},
        RefusedListing{"string never closed", "CONST\ncle = 'A;\n_m = #162;\n", 2,
                       "une chaîne ouverte par une apostrophe ne se ferme pas sur sa ligne"},
        RefusedListing{"declaration without its semicolon", "CONST\ncle = 'A';\n_m = #162\n", 3,
                       "la déclaration de la constante _m ne finit pas par « ; »"},
        RefusedListing{"directive in parentheses", "CONST\ncle = 'A';\n(*$R+*)\n", 3,
                       "une directive de compilation ({$…}) n'est pas lue"},
        RefusedListing{"octal value", "CONST\ncle : array[0..0] of Byte = (&101);\n", 2,
                       "la valeur « &101 » de la clé n'est pas lue : seules les décimales et les hexadécimales ($A9) "
                       "le sont"},
        RefusedListing{"real value", "CONST\ncle : array[0..0] of Byte = (65.0);\n", 2,
                       "la valeur « 65.0 » de la clé n'est pas un nombre"}),
    NameFromWhat());

} // namespace
