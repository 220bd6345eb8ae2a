// --unit replaces the unit it writes now and the units its earlier versions
// wrote (each kept in earlier_units/ as that version wrote it), and no other
// file: a source of the program must never be lost to a mistyped command.
#include "core/code_listing.h"
#include "core/code_unit.h"
#include "core/unit_recognition.h"
#include "support/test_names.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using ombrelis::ListingForm;

namespace {

using ::PrintTo;

// Input in the given string form, with key "K2" and two named messages, TITRE and AIDE.
ombrelis::ListingInput namedInput(ListingForm strings)
{
    return {strings, "K2", {{"TITRE", "Fenetre principale"}, {"AIDE", "Aide en ligne"}}};
}

// The bytes the current codeUnit writes for that input. The name defaults to Secrets, the name
// most cases ask about.
QByteArray currentUnit(ListingForm strings, const QByteArray &name = "Secrets")
{
    return ombrelis::codeUnit(namedInput(strings), name);
}

QByteArray earlierUnit(const char *file)
{
    // Fixtures are kept as earlier versions wrote them, under the directory the build passes as
    // OMBRELIS_EARLIER_UNITS.
    QFile unit(QStringLiteral(OMBRELIS_EARLIER_UNITS "/") + QLatin1String(file));
    // A missing fixture records a failure but goes on. readAll on the unopened file then gives
    // empty bytes, so a case expecting recognition fails on its expectation too.
    if (!unit.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << file;
    return unit.readAll();
}

// A current unit with text put before its word "implementation".
QByteArray withInInterface(ListingForm strings, const QByteArray &declaration)
{
    // The match includes a CRLF line end, which the current unit uses. A unit with other line ends
    // would get nothing inserted.
    return currentUnit(strings).replace("\r\nimplementation", "\r\n" + declaration + "\r\n\r\nimplementation");
}

// A unit of the program's own, named Secrets, declaring the key and
// constants as a listing does among its other declarations.
QByteArray programUnit(const QByteArray &interface)
{
    // A unit written by hand, with the same head, directives and an implementation holding a
    // procedure. Recognition therefore has to reject it by what its interface declares around the
    // listing.
    return "unit Secrets;\r\n\r\n{$mode objfpc}{$H+}\r\n\r\ninterface\r\n\r\n" + interface
        + "\r\n\r\nimplementation\r\n\r\nprocedure Montrer;\r\nbegin\r\nend;\r\n\r\nend.\r\n";
}

// One unit to judge, the name asked for, and whether --unit may replace it.
struct UnitCase
{
    const char *what;
    // Built by a function, so that codeUnit runs and fixtures are read when the test runs rather
    // than while the case table is set up.
    std::function<QByteArray()> bytes;
    // Compared without regard to capitals, as the SECRETS and secrets cases show.
    QString name;
    bool replaced;
};

class UnitRecognition : public testing::TestWithParam<UnitCase>
{
};

TEST_P(UnitRecognition, ReplacesOnlyAUnitOfThatNameThisToolWrote)
{
    const UnitCase &c = GetParam();
    // The whole judgement rests on the bytes and the name alone.
    EXPECT_EQ(ombrelis::isUnitWrittenByOmbrelis(c.bytes(), c.name), c.replaced);
}

QByteArray listingOnly()
{
    // The key and message constants as a bare listing, with no unit around them, for embedding in
    // programUnit.
    return ombrelis::codeListing(namedInput(ListingForm::Windows1252Strings));
}

// Recognised: units the current version writes in each form, and the units earlier versions wrote,
// even with other capitals, other line ends, comments, a byte order mark or a changed decode.
// Refused: another name, any declaration the tool does not write, a cut unit, a bare listing and
// an empty file.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitRecognition,
    testing::Values(
        UnitCase{"current windows 1252 unit", [] { return currentUnit(ListingForm::Windows1252Strings); }, "Secrets", true},
        UnitCase{"current utf 8 unit", [] { return currentUnit(ListingForm::Utf8Strings); }, "Secrets", true},
        UnitCase{"current unicode unit", [] { return currentUnit(ListingForm::Utf8ByteArrays); }, "Secrets", true},
        UnitCase{"current unit named in other capitals", [] { return currentUnit(ListingForm::Utf8Strings); },
                 "SECRETS", true},
        UnitCase{"current unit of numbered messages",
                 [] { return ombrelis::codeUnit({ListingForm::Utf8ByteArrays, "K2", {{"mess1", "un"}}}, "Secrets"); },
                 "Secrets", true},
        UnitCase{"current unit with other line ends and comments",
                 [] {
                     // LF line ends and comments around the word interface still leave the unit
                     // recognised.
                     return currentUnit(ListingForm::Utf8ByteArrays)
                         .replace("\r\n", "\n")
                         .replace("interface", "{ texte }\ninterface // du programme");
                 },
                 "Secrets", true},
        UnitCase{"current unit saved with a byte order mark",
                 [] { return "\xef\xbb\xbf" + currentUnit(ListingForm::Utf8Strings); }, "Secrets", true},
        UnitCase{"first unit windows 1252", [] { return earlierUnit("first_windows1252.pas"); }, "Secrets", true},
        UnitCase{"first unit unicode", [] { return earlierUnit("first_unicode.pas"); }, "Secrets", true},
        UnitCase{"unit with switches utf 8", [] { return earlierUnit("switches_utf8.pas"); }, "Secrets", true},
        UnitCase{"unit with functions windows 1252", [] { return earlierUnit("functions_windows1252.pas"); },
                 "secrets", true},
        UnitCase{"unit with another decode",
                 [] {
                     // A decode with another string type and divisor still counts as written by
                     // the tool, so recognition does not pin the decode's exact text.
                     return currentUnit(ListingForm::Utf8Strings)
                         .replace("RawByteString", "AnsiString")
                         .replace("DIV 2", "DIV 3");
                 },
                 "Secrets", true},
        UnitCase{"unit of another name", [] { return currentUnit(ListingForm::Utf8Strings, "Textes"); }, "Secrets",
                 false},
        UnitCase{"earlier unit of another name", [] { return earlierUnit("first_unicode.pas"); }, "Textes", false},
        UnitCase{"program unit declaring a type before its constants",
                 [] { return programUnit("type\r\n  TFenetre = class\r\n  end;\r\n\r\n" + listingOnly()); }, "Secrets",
                 false},
        UnitCase{"program unit using units", [] { return programUnit("uses SysUtils;\r\n\r\n" + listingOnly()); },
                 "Secrets", false},
        UnitCase{"program unit declaring a procedure after its constants",
                 [] { return programUnit(listingOnly() + "\r\nprocedure Montrer;"); }, "Secrets", false},
        UnitCase{"unit declaring a procedure besides its functions",
                 [] { return withInInterface(ListingForm::Windows1252Strings, "procedure Montrer;"); }, "Secrets",
                 false},
        UnitCase{"unit declaring a function of no message",
                 [] { return withInInterface(ListingForm::Utf8ByteArrays, "Function Autre : String;"); }, "Secrets",
                 false},
        UnitCase{"unit declaring a variable",
                 [] { return withInInterface(ListingForm::Utf8Strings, "VAR\r\n  compte : Integer;"); }, "Secrets",
                 false},
        UnitCase{"unit declaring a constant of its own",
                 [] {
                     // A constant that is no message, put before _AIDE, makes the unit count as
                     // the user's own.
                     return currentUnit(ListingForm::Windows1252Strings)
                         .replace("_AIDE =", "LARGEUR = 3;\r\n  _AIDE =");
                 },
                 "Secrets", false},
        UnitCase{"unit without decode",
                 [] { return programUnit("CONST\r\n  cle = 'K2';\r\n  _TITRE = 'x';"); }, "Secrets", false},
        UnitCase{"listing only", [] { return listingOnly(); }, "Secrets", false},
        UnitCase{"unit cut in its constants",
                 [] {
                     const QByteArray unit = currentUnit(ListingForm::Utf8ByteArrays);
                     // Keeps only 20 bytes from the start of _AIDE, so the file stops inside its
                     // constants and lacks the unit's end.
                     return unit.left(unit.indexOf("_AIDE") + 20);
                 },
                 "Secrets", false},
        UnitCase{"unit cut before its end",
                 [] { return currentUnit(ListingForm::Windows1252Strings).chopped(QByteArray("end.\r\n").size()); },
                 "Secrets", false},
        UnitCase{"unit head alone", [] { return QByteArray("unit Secrets;\r\n"); }, "Secrets", false},
        UnitCase{"empty file", [] { return QByteArray(); }, "Secrets", false}),
    NameFromWhat());

} // namespace
