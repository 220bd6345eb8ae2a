// A unit written by codeUnit() reads back as its listing, with its name and
// the strings its decode() is for; a unit whose decode() is not the one
// this tool writes for its constants is refused with the line named.
#include "base/failure.h"
#include "core/code_unit.h"
#include "core/listing_parser.h"
#include "core/listing_verifier.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <functional>

using ombrelis::ListingForm;

namespace {

using ::PrintTo;

// The same key and three slots for every form. Slot 2 is empty, so each unit holds only mess1 and
// mess3, and the tests below count on those two entries.
ombrelis::ListingInput inputOf(ListingForm strings)
{
    return slotInput(QStringLiteral("clé"), {"un", "", QStringLiteral("l'été")}, strings);
}

// Writes that input as a unit named Secrets; the tables below edit this text and look for that
// name.
QByteArray unitOf(ListingForm strings)
{
    return ombrelis::codeUnit(inputOf(strings), "Secrets");
}

// The line of the first place the text stands.
int lineOf(const QByteArray &bytes, const QByteArray &text)
{
    // Counts the line ends before the first place the text stands and adds one, so text on the
    // first line gives 1, and "a\r\nb" with text "b" gives 2.
    return int(bytes.left(bytes.indexOf(text)).count('\n')) + 1;
}

TEST(ListingUnit, EveryUnitTheWriterMakesReadsBackWithItsNameAndStrings)
{
    // SCOPED_TRACE puts the form's name on any failure inside the loop.
    for (const ListingForm strings : ombrelis::AllListingForms) {
        SCOPED_TRACE(ombrelis::listingFormName(strings).toStdString());
        const ombrelis::ListingInput input = inputOf(strings);
        const ombrelis::ParsedListing parsed = ombrelis::parseListing(ombrelis::codeUnit(input, "Secrets"));
        EXPECT_EQ(parsed.unitName, "Secrets");
        // unitStrings is the form the unit's decode() was written for. The constants are byte
        // arrays only in the Utf8ByteArrays form and strings in the other two.
        EXPECT_EQ(parsed.unitStrings, strings);
        EXPECT_EQ(parsed.form, strings == ListingForm::Utf8ByteArrays ? ombrelis::ConstantForm::ByteArrays
                                                                  : ombrelis::ConstantForm::Strings);
        EXPECT_EQ(parsed.cle, input.cle);
        // Two entries, since the empty slot gives none; entries[1] is mess3, whose comment must
        // hold its plain bytes.
        ASSERT_EQ(parsed.entries.size(), 2);
        EXPECT_EQ(parsed.entries[1].name, "mess3");
        EXPECT_EQ(parsed.entries[1].comment, input.entries[1].plain);
        // The parsed unit, checked with its form's text encoding, must conform to what the writer
        // makes.
        EXPECT_TRUE(ombrelis::verifyListing(parsed, ombrelis::textEncoding(strings)).conforms());
    }
}

// Free Pascal compiles a unit saved with a byte order mark on its own, as
// UTF-8: only an included listing cannot have one.
TEST(ListingUnit, AUnitSavedWithAByteOrderMarkConforms)
{
    // The three bytes EF BB BF are the UTF-8 byte order mark, put in front of a unit written for
    // UTF-8 strings.
    const QByteArray unit = "\xef\xbb\xbf" + unitOf(ListingForm::Utf8Strings);
    EXPECT_TRUE(ombrelis::verifyListing(ombrelis::parseListing(unit), std::nullopt).conforms());
}

TEST(ListingUnit, APlainListingHasNoUnit)
{
    // A listing that is only CONST and a key line has no unit heading: the name stays empty and
    // unitStrings holds no value.
    const ombrelis::ParsedListing parsed = ombrelis::parseListing("CONST\r\n   cle = 'A';\r\n");
    EXPECT_TRUE(parsed.unitName.isEmpty());
    EXPECT_FALSE(parsed.unitStrings);
}

// One edit of a written unit: strings chooses which form's unit is written, and edit returns the
// changed text.
struct UnitEdit
{
    const char *what;
    ListingForm strings;
    std::function<QByteArray(QByteArray unit)> edit;
};

// Lets gtest print a row by its description instead of the bytes of its std::function member.
void PrintTo(const UnitEdit &edit, std::ostream *out)
{
    *out << edit.what;
}

class KeptUnit : public testing::TestWithParam<UnitEdit>
{
};

// Line ends, blanks, capitals and comments change nothing a compiler reads.
TEST_P(KeptUnit, StillReadsAsTheUnitOfItsStrings)
{
    const UnitEdit &c = GetParam();
    // The edit is applied to a freshly written unit; the name, the form and both entries must come
    // through the parse unchanged.
    const ombrelis::ParsedListing parsed = ombrelis::parseListing(c.edit(unitOf(c.strings)));
    EXPECT_EQ(parsed.unitName, "Secrets");
    EXPECT_EQ(parsed.unitStrings, c.strings);
    EXPECT_EQ(parsed.entries.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    ListingUnit, KeptUnit,
    testing::Values(
        UnitEdit{"other line ends and blanks", ListingForm::Utf8Strings,
                 [](QByteArray unit) { return unit.replace("\r\n", " \n\t\n").replace("  ", "\t"); }},
        UnitEdit{"words and directives in other capitals", ListingForm::Windows1252Strings,
                 [](QByteArray unit) {
                     // Only the case changes: keywords, the FPC directive and the hex digits of
                     // $FF.
                     return unit.replace("Function", "FUNCTION").replace("implementation", "Implementation")
                         .replace("{$IFDEF FPC}", "{$ifdef fpc}").replace("$FF", "$ff");
                 }},
        // A comment line in decode() names no message.
        UnitEdit{"comments in the decode", ListingForm::Utf8ByteArrays,
                 [](QByteArray unit) {
                     // The entry count below stays two, so the "mess9" line is not taken as a
                     // third message; the brace and (* *) comments are skipped as well.
                     return unit.replace("implementation", "{ notes }\r\n  // mess9 = 'x'\r\nimplementation (* *)");
                 }},
        // The compiler reads one token past "end." and stops.
        UnitEdit{"text after the end", ListingForm::Utf8Strings,
                 [](QByteArray unit) { return unit + "Notes libres : { \xa0\r\n'"; }},
        UnitEdit{"unit head over several lines", ListingForm::Utf8ByteArrays,
                 [](QByteArray unit) { return unit.replace("unit Secrets;", "UNIT\r\n  Secrets { nom } ;"); }}),
    NameFromWhat());

// One refused edit: reason is the French message the parse must give.
struct RefusedUnit
{
    const char *what;
    ListingForm strings;
    std::function<QByteArray(QByteArray unit)> edit;
    QByteArray lineText; // the line refused holds it, the first time it stands
    QString reason;
};

// Lets gtest print a row by its description.
void PrintTo(const RefusedUnit &edit, std::ostream *out)
{
    *out << edit.what;
}

class RefusedUnitTable : public testing::TestWithParam<RefusedUnit>
{
};

TEST_P(RefusedUnitTable, NamesTheLineAndTheReason)
{
    const RefusedUnit &c = GetParam();
    // The edited text is kept, so lineOf searches the very bytes that were parsed.
    const QByteArray unit = c.edit(unitOf(c.strings));
    try {
        ombrelis::parseListing(unit);
        FAIL() << "parsed";
    } catch (const ombrelis::Failure &failure) {
        // Every refusal here is of the kind NotAListing, reported on the line where lineText first
        // stands, with the exact reason.
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::NotAListing);
        EXPECT_EQ(failure.line(), lineOf(unit, c.lineText));
        EXPECT_EQ(failure.message(), c.reason);
    }
}

// The unit with another decode() after its constants.
std::function<QByteArray(QByteArray unit)> tailOf(ListingForm written, ListingForm other)
{
    // The same two names inputOf gives a unit, so codeUnitTail writes the same functions. The two
    // calls differ only in the form, so the unit keeps its constants and gets another form's
    // decode().
    const QList<QByteArray> names{"mess1", "mess3"};
    return [=](QByteArray unit) {
        // codeUnitTail gives the text the writer puts after the constants for a form and names;
        // the replacement swaps it whole.
        return unit.replace(ombrelis::codeUnitTail(written, names), ombrelis::codeUnitTail(other, names));
    };
}

// Shared openings of two reasons: each row adds what was found and what the writer writes in its
// place.
const QString notItsDecode = QStringLiteral("le decode de l'unité n'est pas celui qu'écrit Ombrelis : ");
const QString notItsMess3 = QStringLiteral("la fonction mess3 de l'unité n'est pas celle qu'écrit Ombrelis : ");

// The function of mess3, from its heading in the implementation to its end.
const QByteArray mess3Body = "Function mess3 : String;\r\nBEGIN\r\n  mess3 := decode(cle, _mess3);\r\nEND;\r\n";

// The unit without the declaration of _mess3, its comment kept.
QByteArray withoutMess3Constant(QByteArray unit)
{
    // Deletes from the first "    _mess3" through its "\r\n", 2 bytes, so the comment line "  //
    // mess3" above stays. The unit must hold "    _mess3", or start is -1.
    const qsizetype start = unit.indexOf("    _mess3");
    return unit.remove(start, unit.indexOf("\r\n", start) + 2 - start);
}

// The line a refusal is reported on is where the reading first departs from what the writer
// writes. Removing the switches is reported at "interface", where "{$IFDEF FPC}" was expected.
// Removing "end." is reported at the first "END;" followed by two empty lines. Without _mess3 the
// whole decode() departs at "Function mess3". The name checks ignore case, so CLE, MESS3 and
// _Mess3 clash with cle, mess3 and _mess3. A name of 128 characters is one past the 127 the
// compiler finds.
INSTANTIATE_TEST_SUITE_P(
    ListingUnit, RefusedUnitTable,
    testing::Values(
        // The compiler fails on a token it cannot read whole after "end.".
        RefusedUnit{"a lone character sign after the end", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit + "{ fin } #\r\n"; }, "{ fin }",
                    "« # » suit « end. », que le compilateur lit encore : seul un mot peut suivre la fin d'une unité"},
        RefusedUnit{"switches dropped", ListingForm::Windows1252Strings,
                    [](QByteArray unit) { return unit.replace("{$IFDEF FPC}{$H+}{$ENDIF}", ""); }, "interface",
                    "l'unité ne règle pas ses chaînes comme Ombrelis : « interface » là où il écrit « {$IFDEF FPC} »"},
        RefusedUnit{"decode edited", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("AND $FF", "AND $7F"); }, "AND $7F",
                    notItsDecode + "« $7F » là où il écrit « $FF »"},
        RefusedUnit{"decode of utf-8 strings given windows-1252's type", ListingForm::Utf8Strings,
                    [](QByteArray unit) {
                        // The type becomes Windows-1252 while decode() still calls UTF8ToString,
                        // so the refusal stands where the writer would write String.
                        return unit.replace("TChaine = UTF8String", "TChaine = type AnsiString(1252)");
                    },
                    "UTF8ToString", notItsDecode + "« UTF8ToString » là où il écrit « String »"},
        RefusedUnit{"directive dropped from the decode", ListingForm::Windows1252Strings,
                    [](QByteArray unit) { return unit.replace("{$ENDIF}{$ENDIF}\r\nEND;", "{$ENDIF}\r\nEND;"); }, "END;",
                    notItsDecode + "« END » là où il écrit « {$ENDIF} »"},
        RefusedUnit{"unit ending before its end", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("end.", ""); }, "END;\r\n\r\n\r\n",
                    notItsDecode + "le fichier finit là où il écrit « end »"},
        RefusedUnit{"unit without decode", ListingForm::Utf8ByteArrays,
                    [](QByteArray unit) { return unit.left(unit.indexOf("Function")); }, "_mess3",
                    notItsDecode + "le fichier finit là où il écrit « Function »"},
        // A name must never meet another constant, nor another unit's key.
        RefusedUnit{"function deciphering another constant", ListingForm::Windows1252Strings,
                    [](QByteArray unit) { return unit.replace("decode(cle, _mess3)", "decode(cle, _mess1)"); },
                    "mess3 := decode(cle, _mess1)", notItsMess3 + "« _mess1 » là où il écrit « _mess3 »"},
        RefusedUnit{"function deciphering with another unit's key", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("decode(cle, _mess3)", "decode(Autre.cle, _mess3)"); },
                    "Autre.cle", notItsMess3 + "« Autre » là où il écrit « cle »"},
        RefusedUnit{"function deciphering with another unit's decode", ListingForm::Utf8ByteArrays,
                    [](QByteArray unit) { return unit.replace("mess3 := decode", "mess3 := Autre.decode"); },
                    "Autre.decode", notItsMess3 + "« Autre » là où il écrit « decode »"},
        RefusedUnit{"function missing from the implementation", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace(unit.lastIndexOf(mess3Body), mess3Body.size(), ""); },
                    "end.", notItsMess3 + "« end » là où il écrit « Function »"},
        RefusedUnit{"function missing from the interface", ListingForm::Windows1252Strings,
                    [](QByteArray unit) {
                        // Drops mess3's declaration from the interface and keeps its body, so the
                        // refusal stands at "implementation", where "Function" was expected.
                        return unit.replace("Function mess3 : String;\r\n\r\nimplementation", "implementation");
                    },
                    "implementation", notItsMess3 + "« implementation » là où il écrit « Function »"},
        RefusedUnit{"function of a constant the unit lacks", ListingForm::Windows1252Strings, withoutMess3Constant,
                    "Function mess3", notItsDecode + "« Function » là où il écrit « implementation »"},
        RefusedUnit{"function giving another result", ListingForm::Utf8Strings,
                    [](QByteArray unit) {
                        // Changes only mess3's result type, so the refusal stands at AnsiString,
                        // where the writer writes String.
                        return unit.replace("Function mess3 : String;", "Function mess3 : AnsiString;");
                    },
                    "Function mess3", notItsMess3 + "« AnsiString » là où il écrit « String »"},
        RefusedUnit{"byte array decode for strings", ListingForm::Utf8Strings,
                    tailOf(ListingForm::Utf8Strings, ListingForm::Utf8ByteArrays), "Function",
                    "ce decode est celui de --encoding unicode, qui prend des tableaux d'octets ; les constantes de "
                    "l'unité sont des chaînes"},
        RefusedUnit{"string decode for byte arrays", ListingForm::Utf8ByteArrays,
                    tailOf(ListingForm::Utf8ByteArrays, ListingForm::Windows1252Strings),
                    "{$IFDEF FPC}\r\nFunction",
                    "ce decode est celui de --encoding windows-1252, qui prend des chaînes ; les constantes de l'unité "
                    "sont des tableaux d'octets"},
        // Directives belong to decode() alone.
        RefusedUnit{"directive among the constants", ListingForm::Utf8ByteArrays,
                    [](QByteArray unit) { return unit.replace("  // mess1", "{$define x}\r\n  // mess1"); },
                    "{$define", "une directive de compilation ({$…}) n'est pas lue"},
        RefusedUnit{"byte the compiler stops at after the end", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("end.", "end.\xa0"); }, "end.",
                    "octet 160 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce caractère, qu'il "
                    "ne lit pas"},
        RefusedUnit{"unit named by an escaped word", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("unit Secrets;", "unit &Secrets;"); }, "unit",
                    "« unit » n'est pas suivi du nom de l'unité"},
        RefusedUnit{"unit without interface", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("interface", ""); }, "CONST",
                    "« interface » attendu après « unit Secrets; »"},
        RefusedUnit{"unit named as its key", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("unit Secrets;", "unit CLE;"); }, "unit",
                    "l'unité ne peut s'appeler « CLE », nom qu'elle déclare déjà"},
        RefusedUnit{"unit named as a message's function", ListingForm::Windows1252Strings,
                    [](QByteArray unit) { return unit.replace("unit Secrets;", "unit MESS3;"); }, "unit",
                    "l'unité ne peut s'appeler « MESS3 », nom qu'elle déclare déjà"},
        RefusedUnit{"unit named as a constant", ListingForm::Utf8ByteArrays,
                    [](QByteArray unit) { return unit.replace("unit Secrets;", "unit _Mess3;"); }, "unit",
                    "l'unité ne peut s'appeler « _Mess3 », nom qu'elle déclare déjà"},
        RefusedUnit{"unit named by a reserved word", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("unit Secrets;", "unit Begin;"); }, "unit",
                    "« Begin » est un mot réservé de Pascal : il ne nomme pas une unité"},
        RefusedUnit{"unit name the compiler does not find", ListingForm::Utf8Strings,
                    [](QByteArray unit) { return unit.replace("Secrets", QByteArray(128, 'S')); }, "unit",
                    "le nom d'unité " + QString(128, u'S') + " a 128 caractères : le compilateur ne retrouve pas un "
                                                              "nom de plus de 127 caractères"}),
    NameFromWhat());

// One set of message names the writer is made to use: refused is the function whose declaration
// must be refused.
struct ClashingFunction
{
    const char *what;
    QList<QByteArray> names;
    QByteArray refused; // the name of the function refused
    QString reason;
};

// Lets gtest print a row by its description.
void PrintTo(const ClashingFunction &c, std::ostream *out)
{
    *out << c.what;
}

class ClashingFunctionTable : public testing::TestWithParam<ClashingFunction>
{
};

// The writer refuses these names for a unit; one written otherwise is
// refused on the line that declares the function.
TEST_P(ClashingFunctionTable, IsRefusedOnTheLineDeclaringIt)
{
    const ClashingFunction &c = GetParam();
    // A UTF-8 strings input with no entries at first; each name below becomes one entry with the
    // text "texte", given straight to codeUnit.
    ombrelis::ListingInput input{ListingForm::Utf8Strings, "clé", {}};
    for (const QByteArray &name : c.names)
        input.entries.append({name, "texte"});
    // codeUnit still writes the unit, so the refusal comes from the parse.
    const QByteArray unit = ombrelis::codeUnit(input, "Secrets");
    try {
        ombrelis::parseListing(unit);
        FAIL() << "parsed";
    } catch (const ombrelis::Failure &failure) {
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::NotAListing);
        // The first "Function name :" stands in the interface, before the implementation, so the
        // failure must point at the declaration rather than the body.
        EXPECT_EQ(failure.line(), lineOf(unit, "Function " + c.refused + " :"));
        EXPECT_EQ(failure.message(), c.reason);
    }
}

// Names clash whatever their case. "Cle" meets the key cle, "_X" meets the constant "_x" of
// message x, and "result" meets Result. EXIT clashes as a routine of System, and LineEnding as a
// constant of System.
INSTANTIATE_TEST_SUITE_P(
    ListingUnit, ClashingFunctionTable,
    testing::Values(
        ClashingFunction{"a reserved word", {"TITRE", "begin"}, "begin",
                         "« begin » est un mot réservé de Pascal : il ne nomme pas la fonction qui rend ce message dans "
                         "l'unité"},
        ClashingFunction{"a word its decode uses", {"Length"}, "Length",
                         "l'unité ne peut déclarer la fonction « Length » qui rend ce message, nom dont son texte ou "
                         "tout programme se sert"},
        ClashingFunction{"a unit every program has", {"System"}, "System",
                         "l'unité ne peut déclarer la fonction « System » qui rend ce message, nom dont son texte ou "
                         "tout programme se sert"},
        // "Exit;" would call the unit's function and go on.
        ClashingFunction{"a routine System declares", {"TITRE", "EXIT"}, "EXIT",
                         "l'unité ne peut déclarer la fonction « EXIT » qui rend ce message, nom dont son texte ou "
                         "tout programme se sert"},
        ClashingFunction{"a constant System declares", {"LineEnding"}, "LineEnding",
                         "l'unité ne peut déclarer la fonction « LineEnding » qui rend ce message, nom dont son texte "
                         "ou tout programme se sert"},
        ClashingFunction{"its key", {"Cle"}, "Cle",
                         "l'unité ne peut déclarer la fonction « Cle » qui rend ce message, nom qu'elle déclare déjà"},
        ClashingFunction{"another message's constant", {"x", "_X"}, "_X",
                         "l'unité ne peut déclarer la fonction « _X » qui rend ce message, nom qu'elle déclare déjà"},
        ClashingFunction{"Result", {"result"}, "result",
                         "l'unité ne peut déclarer la fonction « result » qui rend ce message : en mode objfpc, Result "
                         "nomme le résultat de toute fonction"}),
    NameFromWhat());

// Each message's function is read: the listing's messages, nothing else,
// with names as the user gave them.
TEST(ListingUnit, AUnitOfNamedMessagesReadsBackWithTheirFunctions)
{
    // Names are given straight, so "_x" gets the constant "__x": one underscore before the
    // message's name.
    const ombrelis::ListingInput input{ListingForm::Windows1252Strings, "clé", {{"TITRE", "Titre"}, {"_x", "x"}}};
    const QByteArray unit = ombrelis::codeUnit(input, "Secrets");
    // The interface declares the functions in the input's order, the last one just before
    // "implementation".
    EXPECT_TRUE(unit.contains("Function TITRE : String;\r\nFunction _x : String;\r\n\r\nimplementation"));
    // The last function's body is the last thing before "end.", and it deciphers its own constant
    // with the unit's key.
    EXPECT_TRUE(unit.contains("Function _x : String;\r\nBEGIN\r\n  _x := decode(cle, __x);\r\nEND;\r\n\r\nend."));
    const ombrelis::ParsedListing parsed = ombrelis::parseListing(unit);
    ASSERT_EQ(parsed.entries.size(), 2);
    // Entries keep the names as given, in order, TITRE first.
    EXPECT_EQ(parsed.entries[0].name, "TITRE");
    EXPECT_TRUE(ombrelis::verifyListing(parsed, std::nullopt).conforms());
}

} // namespace
