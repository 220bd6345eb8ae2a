// ombrelis-cli run as a build script would run it: a real process, its exit
// status, its standard output and error, and the files it leaves.
#include "core/decoder_text.h"
#include "core/listing_form.h"
#include "support/golden_example.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include "support/test_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/syscall.h>


namespace {

using ::PrintTo;

using CliRun = ProcessRun;

// Run options that feed the given bytes to the child's standard input.
ProcessOptions input(const QByteArray &bytes)
{
    ProcessOptions options;
    options.input = bytes;
    return options;
}

// Run options that set OMBRELIS_KEY to the key in the child's environment.
ProcessOptions keyInEnvironment(const QString &key)
{
    ProcessOptions options;
    options.environment.insert("OMBRELIS_KEY", key);
    return options;
}

// Encodes each UTF-16 code unit low byte first; a character outside the BMP is already two
// surrogate units in QString and so gives four bytes. For example é, U+00E9, gives E9 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return bytes;
}

const QByteArray listingAB = golden::listing;
// Display lines joined by LF with a final LF, as the program prints them.
const QString displayAB = golden::display.join(u'\n') + u'\n';

TEST(Cli, WritesCodeDtaAndPrintsTheDisplayInUtf8)
{
    TemporaryWorkDir dir;
    // Only a key and a message: the listing goes to CODE.DTA and the display to standard output.
    const CliRun run = runCli({"--key", "A", "ab"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, displayAB);
    EXPECT_EQ(readBytes("CODE.DTA"), listingAB);
}

TEST(Cli, AddsTheDecoderTextOnRequestAndWritesWhereAsked)
{
    TemporaryWorkDir dir;
    const CliRun run = runCli({"--decoder", "-o", "out.pas", "-k", "A", "ab"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The decoder lines follow the display, in the form of the default Windows-1252 strings.
    EXPECT_EQ(run.out, displayAB + ombrelis::DecoderLines(ombrelis::ListingForm::Windows1252Strings).join('\n') + '\n');
    EXPECT_EQ(readBytes("out.pas"), listingAB);
    // -o replaces CODE.DTA, which must not be written as well.
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
}

TEST(Cli, TakesTheKeyFromAFileStandardInputOrTheEnvironment)
{
    TemporaryWorkDir dir;
    writeBytes("key.txt", "A\r\nignored\n");
    EXPECT_EQ(runCli({"--key-file", "key.txt", "ab"}).out, displayAB);
    // "-" reads the key from standard input.
    EXPECT_EQ(runCli({"--key-file", "-", "ab"}, input("A\n")).out, displayAB);
    EXPECT_EQ(runCli({"ab"}, keyInEnvironment("A")).out, displayAB);
    // An explicit option wins over the environment.
    EXPECT_EQ(runCli({"--key", "A", "ab"}, keyInEnvironment("other")).out, displayAB);
}

TEST(Cli, EmptyArgumentsAreEmptySlotsAndDoubleDashEndsTheOptions)
{
    TemporaryWorkDir dir;
    // After "--", "" is an empty message 1 and "-x" is message 2 rather than an option.
    const CliRun run = runCli({"-k", "A", "--", "", "-x"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The empty message 1 gets no lines at all, while the next message keeps the number 2.
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n  // mess2 = '-x'\r\n    _mess2 = 'n'#185;\r\n"));
}

TEST(Cli, ReloadPrintsTheSavedListingWithoutTheDecoder)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", listingAB);
    // --decoder is accepted with --reload but adds nothing: the output is the display alone.
    const CliRun run = runCli({"--reload", "--decoder"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, displayAB);
}

// One refused command line with its exit status and the error text after the program's prefix.
struct FailureCase
{
    const char *what;
    QStringList arguments;
    // 2 for a refused command line or text, 1 for a file that cannot be read or written, as the
    // cases show.
    int status;
    QString error;
};

class CliFailure : public testing::TestWithParam<FailureCase>
{
};

// A previous CODE.DTA is planted to show that a refused run leaves it as it was and prints nothing
// on standard output.
TEST_P(CliFailure, ExitsWithItsStatusAndAFrenchMessage)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous");
    const CliRun run = runCli(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, "ombrelis-cli: " + GetParam().error + "\n");
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(readBytes("CODE.DTA"), "previous");
}

// Limits traced: five positional messages at most; 254 characters per message, so 255 x fail; 127
// é take 254 UTF-8 bytes and the added x makes 255; π has no Windows-1252 byte. A unit name must
// be a Pascal identifier, no reserved word, no name the unit declares (_MESS1, Mess1) or uses
// (Length, System), and must fit the file name the compiler looks for.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliFailure,
    testing::Values(
        FailureCase{"no key", {"m"}, 2,
                    "aucune clé : donnez --key, --key-file, --key-env, --random-key ou la variable OMBRELIS_KEY"},
        FailureCase{"two keys", {"-k", "a", "--key-file", "f", "m"}, 2,
                    "une seule clé : --key, --key-file, --key-env ou --random-key"},
        FailureCase{"key given twice", {"-k", "a", "--key", "b", "m"}, 2, "--key est donnée deux fois"},
        FailureCase{"output given twice", {"-k", "a", "-o", "x", "-o", "y", "m"}, 2, "--output est donnée deux fois"},
        FailureCase{"six messages", {"-k", "a", "1", "2", "3", "4", "5", "6"}, 2, "5 messages au plus"},
        FailureCase{"unknown option", {"--frobnicate"}, 2,
                    "option inconnue ; un message qui commence par « - » se donne après « -- »"},
        FailureCase{"message too long", {"-k", "a", QString(255, u'x')}, 2, "Le message 1 dépasse 254 caractères"},
        FailureCase{"character outside windows-1252", {"-k", "a", "", "π"}, 2,
                    "Le message 2 contient le caractère U+03C0, absent du jeu Windows-1252"},
        FailureCase{"utf8 message too long", {"-k", "a", "--encoding", "utf-8", QString(127, u'é') + u'x'}, 2,
                    "Le message 1 dépasse 254 octets en UTF-8"},
        FailureCase{"unknown encoding", {"-k", "a", "--encoding", "latin9", "m"}, 2,
                    "codage inconnu : --encoding prend windows-1252, utf-8 ou unicode"},
        FailureCase{"key with a control character", {"-k", "a\u0001", "m"}, 2,
                    "La clé contient un caractère de contrôle (U+0001)"},
        FailureCase{"reload with a key", {"--reload", "-k", "a"}, 2, "--reload ne prend ni clé ni message"},
        FailureCase{"reload and verify", {"--reload", "--verify"}, 2, "--reload, --verify et --check-binary s'excluent"},
        FailureCase{"verify with a key", {"--verify", "-k", "a"}, 2, "--verify ne prend ni clé ni message"},
        FailureCase{"key and messages both from standard input", {"--key-file", "-", "--messages-file", "-"}, 2,
                    "--key-file - et --messages-file - ne peuvent lire tous deux l'entrée standard"},
        FailureCase{"named without a messages file", {"-k", "a", "--named"}, 2, "--named ne va qu'avec --messages-file"},
        FailureCase{"missing key file", {"--key-file", "absent.txt", "m"}, 1,
                    "Impossible de lire le fichier de clé « absent.txt » : le fichier n'existe pas"},
        FailureCase{"output directory missing", {"-k", "a", "-o", "/absent-ombrelis/CODE.DTA", "m"}, 1,
                    "Impossible d'enregistrer le fichier /absent-ombrelis/CODE.DTA : le dossier /absent-ombrelis "
                    "n'existe pas"},
        FailureCase{"reload of a missing file", {"--reload", "-o", "absent.dta"}, 1,
                    "Impossible d'ouvrir le fichier absent.dta : le fichier n'existe pas"},
        FailureCase{"unit named by no identifier", {"-k", "a", "--unit", "mes-textes", "m"}, 2,
                    "le nom d'unité n'est pas un identificateur Pascal (lettres ASCII, chiffres et _)"},
        FailureCase{"unit named by a reserved word", {"-k", "a", "--unit", "Begin", "m"}, 2,
                    "« Begin » est un mot réservé de Pascal"},
        FailureCase{"unit named as what it declares", {"-k", "a", "--unit", "_MESS1", "m"}, 2,
                    "l'unité ne peut s'appeler « _MESS1 », nom qu'elle déclare déjà"},
        FailureCase{"unit named as a message's function", {"-k", "a", "--unit", "Mess1", "m"}, 2,
                    "l'unité ne peut s'appeler « Mess1 », nom qu'elle déclare déjà"},
        FailureCase{"unit named as a word its decode uses", {"-k", "a", "--unit", "Length", "m"}, 2,
                    "l'unité ne peut s'appeler « Length », nom dont son texte ou tout programme se sert"},
        FailureCase{"unit named as a unit every program has", {"-k", "a", "--unit", "System", "m"}, 2,
                    "l'unité ne peut s'appeler « System », nom dont son texte ou tout programme se sert"},
        FailureCase{"unit in a file of another name", {"-k", "a", "--unit", "Foo", "-o", "bar.pas", "m"}, 2,
                    "le compilateur cherche l'unité Foo dans Foo.pas, Foo.pp, foo.pas, foo.pp, FOO.PAS ou FOO.PP, non "
                    "dans bar.pas"},
        FailureCase{"unit in a file that is no source", {"-k", "a", "--unit", "Foo", "-o", "Foo.txt", "m"}, 2,
                    "le compilateur cherche l'unité Foo dans Foo.pas, Foo.pp, foo.pas, foo.pp, FOO.PAS ou FOO.PP, non "
                    "dans Foo.txt"},
        FailureCase{"unit and decoder", {"-k", "a", "--unit", "Secrets", "--decoder", "m"}, 2,
                    "--decoder ne va pas avec --unit : l'unité contient déjà decode"},
        FailureCase{"decoder for a messages file not shown", {"-k", "a", "--messages-file", "m.txt", "--decoder"}, 2,
                    "--decoder complète l'affichage, que --messages-file ne donne qu'avec --show ; ou écrivez une "
                    "unité avec --unit"}),
    NameFromWhat());

TEST(CliVerify, ExitStatusTellsWhetherEveryMessageMatches)
{
    TemporaryWorkDir dir;
    // Key with an apostrophe and a tab; message 2 is empty and is not counted, which makes 2 of 2.
    ASSERT_EQ(runCli({"-k", "A'\t", "l'été", "", "x"}).status, 0);
    CliRun run = runCli({"--verify"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : conforme\nMessage 3 : conforme\n2 message(s) conforme(s) sur 2.\n");

    // A listing edited by hand in the display, then saved elsewhere.
    writeBytes("edited.pas", readBytes("CODE.DTA").replace("mess3 = 'x'", "mess3 = 'y'"));
    // The comment of message 3 now says y while its constant still holds x, so message 3 differs
    // at its first character and the run exits 3.
    run = runCli({"--verify", "edited.pas"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.contains("Message 3 : diffère au caractère 1 (commentaire : « y », constante décodée : « x »)"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("1 message(s) conforme(s) sur 2.\n"));
}

// An ASCII listing may have been written for either 8-bit encoding: its
// key is counted as its writer counted it.
TEST(CliVerify, EveryListingWrittenVerifiesWithoutBeingToldItsEncoding)
{
    TemporaryWorkDir dir;
    // Each round overwrites CODE.DTA; with a non-ASCII key, --verify must succeed without
    // --encoding for all three forms.
    for (const char *encoding : {"windows-1252", "utf-8", "unicode"}) {
        ASSERT_EQ(runCli({"--encoding", encoding, "-k", "clé très sécurisée", "Hello world"}).status, 0);
        const CliRun run = runCli({"--verify"});
        EXPECT_EQ(run.status, 0) << encoding << ": " << run.out.toStdString();
    }
}

TEST(CliVerify, AListingTheDecoderCannotReadDoesNotConform)
{
    TemporaryWorkDir dir;
    // A comment of 255 characters and a constant of 255 bytes, one more than the 254 allowed.
    writeBytes("long.pas", "CONST\r\n   cle = 'A';\r\n  // mess1 = '" + QByteArray(255, 'a') + "'\r\n    _mess1 = " +
                               QByteArray("#162").repeated(255) + ";\r\n");
    CliRun run = runCli({"--verify", "long.pas"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Message 1 : plus de 254 octets")) << run.out.toStdString();
    // A key of 262144 characters, far over the 20 allowed; both listings are reported as not
    // conforming with 3, not refused.
    writeBytes("key.pas", "CONST\r\n   cle = '" + QByteArray(262144, 'k') + "';\r\n");
    run = runCli({"--verify", "key.pas"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Clé : 262144 caractères, plus que les 20 permis")) << run.out.toStdString();
}

TEST(CliVerify, RefusesWhatIsNoListingAndReportsWhatCannotBeRead)
{
    TemporaryWorkDir dir;
    writeBytes("prog.pas", "CONST\r\n   cle = 'k';\r\nbegin\r\n");
    CliRun run = runCli({"--verify", "prog.pas"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: prog.pas, ligne 3 : ligne inattendue dans une liste de codes\n");
    // A missing file is a read failure, status 1.
    run = runCli({"--verify", "absent.pas"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ombrelis-cli: Impossible d'ouvrir le fichier absent.pas : le fichier n'existe pas\n");
}

TEST(CliEncoding, Utf8ListingsAreWrittenReloadedAndVerifiedInUtf8)
{
    TemporaryWorkDir dir;
    const CliRun run = runCli({"--encoding", "utf-8", "-k", "clé", "Ελλάδα 😀"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray listing = readBytes("CODE.DTA");
    // The comment keeps the text as raw UTF-8 bytes.
    EXPECT_TRUE(listing.contains("  // mess1 = '" + QStringLiteral("Ελλάδα 😀").toUtf8() + "'\r\n"));
    // é in the key is written as its two UTF-8 bytes, 195 and 169.
    EXPECT_TRUE(listing.contains("   cle = 'cl'#195#169;\r\n"));
    // Reloading in the same form prints exactly what the write printed.
    EXPECT_EQ(runCli({"--reload", "--encoding", "utf-8"}).out, run.out);
    EXPECT_EQ(runCli({"--verify", "--encoding", "utf-8"}).status, 0);
}

// Byte arrays of UTF-8 for 16-bit strings: read back without being told,
// searched for as UTF-8 and UTF-16LE only.
TEST(CliEncoding, SixteenBitListingsAreWrittenAsByteArraysAndReadWithoutBeingTold)
{
    TemporaryWorkDir dir;
    const QString text = QStringLiteral("Été à Noël ☂ 𝄞");
    // A key of 20 é, the maximum length, written with --decoder.
    const CliRun run = runCli({"--encoding", "unicode", "--decoder", "-k", QString(20, u'é'), text});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray listing = readBytes("CODE.DTA");
    // 20 é are 40 UTF-8 bytes, so the key array runs 0..39.
    EXPECT_TRUE(listing.startsWith("CONST\r\n   cle : array[0..39] of Byte = (195, 169, 195, 169,")) << listing.data();
    // The text has 23 UTF-8 bytes: É, é, à and ë take two each, the umbrella three and the clef
    // four, so the array runs 0..22.
    EXPECT_TRUE(listing.contains("  // mess1 = '" + text.toUtf8() + "'\r\n    _mess1 : array[0..22] of Byte = ("));
    EXPECT_TRUE(run.out.endsWith(ombrelis::DecoderLines(ombrelis::ListingForm::Utf8ByteArrays).join('\n') + '\n'));
    // --reload prints the display without the decoder: the write's output up to and including its
    // first blank line.
    EXPECT_EQ(runCli({"--reload"}).out, run.out.left(run.out.indexOf("\n\n") + 2));
    const CliRun verify = runCli({"--verify"});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString();

    // The program holds the text in UTF-16LE after two bytes.
    writeBytes("prog.bin", "xx" + utf16le(text));
    const CliRun check = runCli({"--check-binary", "prog.bin"});
    EXPECT_EQ(check.status, 3);
    EXPECT_TRUE(check.out.startsWith("Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 2\n")) << check.out.toStdString();

    // A listing of strings is not the form asked for.
    ASSERT_EQ(runCli({"--encoding", "utf-8", "-k", "k", text}).status, 0);
    const CliRun strings = runCli({"--verify", "--encoding", "unicode"});
    EXPECT_EQ(strings.status, 3);
    EXPECT_TRUE(strings.out.startsWith("Forme : cette liste déclare des chaînes, pas les tableaux d'octets de "
                                       "--encoding unicode ; refaites-la dans cette forme ou vérifiez-la sans "
                                       "--encoding\nMessage 1 : conforme\n"))
        << strings.out.toStdString();
}

// One messages-file case: the file's bytes, extra options, and either the error or the listing's
// comment lines.
struct MessagesFileCase
{
    const char *what;
    QByteArray file;
    QStringList options;
    int status;
    QString error;             // when the status is not 0
    QStringList commentLines;  // when it is
};

class CliMessagesFile : public testing::TestWithParam<MessagesFileCase>
{
};

// Picks a listing's comment lines; splitting its CRLF lines on LF leaves a CR at the end of each,
// which chopped(1) removes.
QStringList commentLinesOf(const QByteArray &listing)
{
    QStringList comments;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith("  // "))
            comments << QString::fromUtf8(line.chopped(1));
    }
    return comments;
}

TEST_P(CliMessagesFile, GivesOneMessagePerLineOrRefusesTheLine)
{
    const MessagesFileCase &c = GetParam();
    TemporaryWorkDir dir;
    writeBytes("messages.txt", c.file);
    writeBytes("CODE.DTA", "previous");
    // The extra options follow the messages file, so a positional message among them clashes with
    // it.
    const CliRun run = runCli(QStringList{"-k", "A", "--messages-file", "messages.txt"} + c.options);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    if (c.status != 0) {
        EXPECT_EQ(run.err, "ombrelis-cli: " + c.error + "\n");
        // A refused file leaves the previous CODE.DTA in place.
        EXPECT_EQ(readBytes("CODE.DTA"), "previous");
        return;
    }
    EXPECT_EQ(commentLinesOf(readBytes("CODE.DTA")), c.commentLines);
    // When the case gave --encoding, that option and its value are passed to --verify as well.
    const qsizetype encoding = c.options.indexOf("--encoding");
    EXPECT_EQ(runCli(QStringList{"--verify"} + (encoding < 0 ? QStringList() : c.options.mid(encoding, 2))).status, 0);
}

// Options that make the run write unit Secrets from named messages.
const QStringList asUnit{"--named", "--unit", "Secrets"};

// m1 to m12, more than the five positional messages allowed.
QByteArray twelveLines()
{
    QByteArray lines;
    for (int n = 1; n <= 12; ++n)
        lines += "m" + QByteArray::number(n) + "\n";
    return lines;
}

// Worked limits: 830 lines of 254 a would make a listing of 1084616 bytes, over 1048576; 64 N
// exceed the 63-character name limit; 128 é are 256 UTF-8 bytes, over 254. Names compare without
// case, so a repeats A; names a unit refuses pass in a plain listing.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliMessagesFile,
    testing::Values(
        MessagesFileCase{"empty slots keep their numbers", "a\n\nb\n", {}, 0, {},
                         {"  // mess1 = 'a'", "  // mess3 = 'b'"}},
        MessagesFileCase{"crlf and no final line break", "a\r\nb\r\nc", {}, 0, {},
                         {"  // mess1 = 'a'", "  // mess2 = 'b'", "  // mess3 = 'c'"}},
        MessagesFileCase{"twelve messages", twelveLines(), {}, 0, {},
                         {"  // mess1 = 'm1'", "  // mess2 = 'm2'", "  // mess3 = 'm3'", "  // mess4 = 'm4'",
                          "  // mess5 = 'm5'", "  // mess6 = 'm6'", "  // mess7 = 'm7'", "  // mess8 = 'm8'",
                          "  // mess9 = 'm9'", "  // mess10 = 'm10'", "  // mess11 = 'm11'", "  // mess12 = 'm12'"}},
        MessagesFileCase{"byte order mark", "\xef\xbb\xbf" "a\r\nb\r\n", {}, 0, {}, {"  // mess1 = 'a'", "  // mess2 = 'b'"}},
        MessagesFileCase{"named", " GREETING = Bonjour\n\nURL=https://x.example/?a=b\n", {"--named"}, 0, {},
                         {"  // GREETING = 'Bonjour'", "  // URL = 'https://x.example/?a=b'"}},
        MessagesFileCase{"blanks around unquoted texts are not theirs", "\t a b \n   \nc\t\n", {}, 0, {},
                         {"  // mess1 = 'a b'", "  // mess3 = 'c'"}},
        MessagesFileCase{"quoted texts are taken exactly", " ' a '\n''\n'l''été '''\n'='\n", {"--encoding", "utf-8"}, 0, {},
                         {"  // mess1 = ' a '", "  // mess3 = 'l'été ''", "  // mess4 = '='"}},
        MessagesFileCase{"quoted named texts", "ENGINE = 'Based on the engine '\nQUOTE='''a'' = b'\n", {"--named"}, 0,
                         {}, {"  // ENGINE = 'Based on the engine '", "  // QUOTE = ''a' = b'"}},
        MessagesFileCase{"an apostrophe left open", "ok\n'pas fermé\n", {}, 2,
                         "messages.txt, ligne 2 : l'apostrophe qui ouvre le message n'est pas fermée", {}},
        MessagesFileCase{"text after the closing apostrophe", "T='Allo' dit-il\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : du texte suit l'apostrophe qui ferme le message ; une apostrophe dans le "
                         "message se double : 'l''été'",
                         {}},
        MessagesFileCase{"a quoted empty named text", "T = ''\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : le texte qui suit le premier « = » est vide", {}},
        MessagesFileCase{"utf8 texts", "Ελλάδα\n😀 ok\n", {"--encoding", "utf-8"}, 0, {},
                         {"  // mess1 = 'Ελλάδα'", "  // mess2 = '😀 ok'"}},
        MessagesFileCase{"16-bit strings", "Ελλάδα\n\n😀 ok\n", {"--encoding", "unicode"}, 0, {},
                         {"  // mess1 = 'Ελλάδα'", "  // mess3 = '😀 ok'"}},
        MessagesFileCase{"a 16-bit line too long", QString(128, u'é').toUtf8(), {"--encoding", "unicode"}, 2,
                         "messages.txt, ligne 1 dépasse 254 octets en UTF-8", {}},
        MessagesFileCase{"bad name", "1abc=x\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : ce qui précède le premier « = » n'est pas un identificateur Pascal (une lettre "
                         "ASCII ou _, puis lettres, chiffres et _)",
                         {}},
        MessagesFileCase{"a text without its name", "https://x.example/?token=S3CR3T\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : ce qui précède le premier « = » n'est pas un identificateur Pascal (une lettre "
                         "ASCII ou _, puis lettres, chiffres et _)",
                         {}},
        MessagesFileCase{"a name among unicode blanks", "\u00a0NAME = x\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : ce qui précède le premier « = » n'est pas un identificateur Pascal (une lettre "
                         "ASCII ou _, puis lettres, chiffres et _)",
                         {}},
        MessagesFileCase{"repeated name", "A=x\nB=y\na=z\n", {"--named"}, 2,
                         "messages.txt, ligne 3 : le nom qu'elle donne est déjà pris ligne 1", {}},
        MessagesFileCase{"name too long", QByteArray(64, 'N') + "=x\n", {"--named"}, 2,
                         "messages.txt, ligne 1 : le nom a 64 caractères, plus que les 63 permis", {}},
        MessagesFileCase{"listing too large to read back", QByteArray(254, 'a').append('\n').repeated(830), {}, 2,
                         "La liste ferait 1084616 octets, plus que les 1048576 qu'une liste de codes peut avoir", {}},
        // A unit declares a function of each message's name.
        MessagesFileCase{"a unit's message named by a reserved word", "TITRE=x\nBegin=y\n", asUnit, 2,
                         "messages.txt, ligne 2 : « Begin » est un mot réservé de Pascal : il ne nomme pas la fonction qui rend "
                         "ce message dans l'unité",
                         {}},
        MessagesFileCase{"a unit's message named as another's constant", "x=a\n_X=b\n", asUnit,
                         2, "messages.txt, ligne 2 : l'unité ne peut déclarer la fonction « _X » qui rend ce message, nom qu'elle "
                            "déclare déjà",
                         {}},
        MessagesFileCase{"a unit's message named as a word its decode uses", "length=a\n", asUnit,
                         2, "messages.txt, ligne 1 : l'unité ne peut déclarer la fonction « length » qui rend ce message, nom dont "
                            "son texte ou tout programme se sert",
                         {}},
        MessagesFileCase{"a unit's message named Result", "RESULT=a\n", asUnit, 2,
                         "messages.txt, ligne 1 : l'unité ne peut déclarer la fonction « RESULT » qui rend ce message : en mode "
                         "objfpc, Result nomme le résultat de toute fonction",
                         {}},
        MessagesFileCase{"a listing's names a unit refuses", "Begin=x\nLength=y\n", {"--named"}, 0, {},
                         {"  // Begin = 'x'", "  // Length = 'y'"}},
        MessagesFileCase{"line without equals", "A=x\njuste du texte\n", {"--named"}, 2,
                         "messages.txt, ligne 2 n'a pas la forme NOM=TEXTE", {}},
        MessagesFileCase{"positional messages as well", "a\n", {"b"}, 2,
                         "les messages viennent soit des arguments, soit de --messages-file", {}},
        MessagesFileCase{"a line too long", "a\n" + QByteArray(255, 'x') + "\n", {}, 2, "messages.txt, ligne 2 dépasse 254 caractères", {}},
        MessagesFileCase{"a utf8 line too long", QString(128, u'é').toUtf8(), {"--encoding", "utf-8"}, 2,
                         "messages.txt, ligne 1 dépasse 254 octets en UTF-8", {}},
        MessagesFileCase{"a character windows-1252 lacks", "ok\nπ\n", {}, 2,
                         "messages.txt, ligne 2 contient le caractère U+03C0, absent du jeu Windows-1252", {}},
        MessagesFileCase{"a control character", "a\x01" "b\n", {}, 2, "messages.txt, ligne 1 contient un caractère de contrôle (U+0001)", {}},
        MessagesFileCase{"not utf8", "ok\n\xe9t\xe9\n", {}, 2, "messages.txt, ligne 2 n'est pas du texte UTF-8", {}}),
    NameFromWhat());

// Whether the process has ended or waits in a read of its standard input,
// as Linux shows it: a zombie in /proc/PID/stat, or /proc/PID/syscall naming
// read on descriptor 0 (it says "running" while the process runs).
bool endedOrReadingStandardInput(qint64 pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::ifstream stat(process + "/stat");
    std::string statLine;
    // No stat line means the process entry is gone, which counts as ended.
    if (!std::getline(stat, statLine))
        return true;
    // The command name sits in parentheses and may itself contain ')' or blanks, so the state
    // field is found after the last ')'.
    const std::size_t afterName = statLine.rfind(')');
    // An unparsable line also counts as ended; state Z is a zombie, exited but not yet reaped.
    if (afterName == std::string::npos || statLine.compare(afterName, 3, ") Z") == 0)
        return true;
    std::ifstream call(process + "/syscall");
    long number = -1;
    std::string firstArgument;
    // The first field is the system call number and the second its first argument in hex, "0x0"
    // for descriptor 0; while running the file says "running", the number fails to parse and this
    // gives false.
    return call >> number >> firstArgument && number == SYS_read && firstArgument == "0x0";
}

// Polls every 10 ms for at most 30 seconds; false only when the bound passes with the process
// still busy.
bool waitUntilEndedOrReadingStandardInput(qint64 pid)
{
    constexpr int pollMilliseconds = 10;
    QDeadlineTimer bound(30000);
    while (!endedOrReadingStandardInput(pid)) {
        if (bound.hasExpired())
            return false;
        QThread::msleep(pollMilliseconds);
    }
    return true;
}

// Feeds standard input in two writes with a pause between, during which the program has taken the
// first and blocks for more; both lines must become messages, so reading goes on to end of file.
TEST(CliMessagesFile, ReadsStandardInputToItsEnd)
{
    TemporaryWorkDir dir;
    QProcess process;
    // Started directly rather than through runCli, so the writes can be timed; the listing is then
    // read back as CODE.DTA.
    process.start(OMBRELIS_CLI, {"-k", "A", "--messages-file", "-"});
    ASSERT_TRUE(process.waitForStarted());
    // A writer that pauses: what comes once the reader has taken all there
    // was, and waits for more, belongs to the file too.
    process.write("ab\n");
    ASSERT_TRUE(process.waitForBytesWritten());
    // Had the program ended instead, the second write reaches no one and the expectations below
    // fail.
    ASSERT_TRUE(waitUntilEndedOrReadingStandardInput(process.processId()))
        << "ombrelis-cli neither ended nor waited on its standard input";
    process.write("cd\n");
    // Closing the write channel gives the program end of file.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(commentLinesOf(readBytes("CODE.DTA")), (QStringList{"  // mess1 = 'ab'", "  // mess2 = 'cd'"}));
}

// A refused line names the file it comes from, as the other errors name
// standard input, whether the messages file or the listing's checks refuse it.
TEST(CliMessagesFile, NamesStandardInputInItsRefusals)
{
    TemporaryWorkDir dir;
    CliRun run = runCli({"-k", "A", "--named", "--messages-file", "-"}, input("A=x\na=y\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: l'entrée standard, ligne 2 : le nom qu'elle donne est déjà pris ligne 1\n");
    run = runCli({"-k", "A", "--messages-file", "-"}, input("ok\na\x01" "b\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: l'entrée standard, ligne 2 contient un caractère de contrôle (U+0001)\n");
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
}

TEST(CliKeyFile, RefusesWhatWouldSilentlyBecomeAnotherKey)
{
    TemporaryWorkDir dir;
    // The explicit length 6 keeps the NUL; the key must be refused, not cut at the NUL.
    CliRun run = runCli({"--key-file", "-", "m"}, input(QByteArray("ab\0cd\n", 6)));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: La clé contient un caractère de contrôle (U+0000)\n");
    // A byte that is not valid UTF-8 in a key file read with --encoding utf-8.
    run = runCli({"--key-file", "-", "--encoding", "utf-8", "m"}, input("cl\xe9\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: Le fichier de clé « - » n'est pas du texte UTF-8\n");
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
}

// Given through a shell, so that the bytes reach ombrelis-cli as they are.
CliRun runCliInShell(const QString &command)
{
    // The shell gets the command and, as $0, the program's path, so each command runs it through
    // exec "$0" and the exit status is the program's own.
    return runProcess("/bin/sh", {"-c", command, OMBRELIS_CLI});
}

// Bytes that are no UTF-8 and a leading byte order mark would silently have
// become another key or message.
TEST(CliArguments, TextThatIsNotExactlyUtf8IsRefused)
{
    TemporaryWorkDir dir;
    // printf octal escapes put raw bytes into an argument or OMBRELIS_KEY: a byte that is not
    // valid UTF-8, or the three bytes of a byte order mark. Arguments count from 1 after the
    // program name: in -k A --encoding utf-8 text, the text is argument 5 and the key argument 2.
    const std::pair<QString, QString> cases[] = {
        {R"sh(exec "$0" -k A --encoding utf-8 "$(printf 'caf\351')")sh", "L'argument 5 n'est pas du texte UTF-8"},
        {R"sh(exec "$0" -k "$(printf '\357\273\277cle')" m)sh",
         "L'argument 2 commence par une marque d'ordre des octets (U+FEFF)"},
        {R"sh(OMBRELIS_KEY="$(printf 'cl\351')" exec "$0" m)sh", "La variable OMBRELIS_KEY n'est pas du texte UTF-8"},
        {R"sh(OMBRELIS_KEY="$(printf '\357\273\277A')" exec "$0" m)sh",
         "La variable OMBRELIS_KEY commence par une marque d'ordre des octets (U+FEFF)"},
    };
    for (const auto &[command, error] : cases) {
        const CliRun run = runCliInShell(command);
        EXPECT_EQ(run.status, 2) << command.toStdString();
        EXPECT_EQ(run.err, "ombrelis-cli: " + error + "\n");
    }
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
    // A byte order mark inside the text is a character of it.
    const CliRun inside = runCliInShell(R"sh(exec "$0" -k A --encoding utf-8 "$(printf 'a\357\273\277b')")sh");
    EXPECT_EQ(inside.status, 0) << inside.err.toStdString();
}

// An editor may put a byte order mark first in a key file: it is no part of the key.
TEST(CliKeyFile, AByteOrderMarkFirstIsNoPartOfTheKey)
{
    TemporaryWorkDir dir;
    writeBytes("key.txt", "\xef\xbb\xbf" + QStringLiteral("clé\n").toUtf8());
    const CliRun run = runCli({"--key-file", "key.txt", "--encoding", "utf-8", "m"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The key is exactly clé: é shows as its two UTF-8 bytes and nothing comes before cl.
    EXPECT_TRUE(readBytes("CODE.DTA").contains("   cle = 'cl'#195#169;\r\n")) << readBytes("CODE.DTA").data();
}

// A program file with the listing's messages planted at known offsets.
struct PlantedProgram
{
    // The program's bytes, grown as texts are planted.
    QByteArray bytes;

    // Extends the buffer with 0x90 filler up to the text's end when needed, then overwrites from
    // at, so planting over filled bytes replaces them.
    void plant(qsizetype at, const QByteArray &text)
    {
        if (bytes.size() < at + text.size())
            bytes.resize(at + text.size(), '\x90');
        bytes.replace(at, text.size(), text);
    }
};

TEST(CliCheckBinary, FindsEachMessageInEveryFormItIsStoredIn)
{
    TemporaryWorkDir dir;
    // Five messages; "abc" is shorter than the 4 bytes a search needs.
    ASSERT_EQ(runCli({"-k", "A", "Bonjour le monde", "l'été dernier", "abc", "absent du programme", "mot de passe"}).status, 0);
    PlantedProgram program;
    // 2 MiB of filler, so the file is longer than one block of reading.
    program.plant(0, QByteArray(2 * 1024 * 1024, '\x90'));
    program.plant(100, utf16le("Bonjour le monde"));
    program.plant(5000, QStringLiteral("l'été dernier").toUtf8());
    program.plant(6000, "abc");
    // Across the boundary of the blocks the file is read in.
    program.plant(1024 * 1024 - 5, "mot de passe");
    writeBytes("prog.bin", program.bytes);

    const CliRun run = runCli({"--check-binary", "prog.bin"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // Each message is found in the form it was planted in; "abc" is counted apart as too short,
    // and message 4 is planted nowhere.
    EXPECT_EQ(run.out, "Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 100\n"
                       "Message 2 : TROUVÉ en clair (UTF-8) à l'octet 5000\n"
                       "Message 3 : trop court pour être cherché (moins de 4 octets)\n"
                       "Message 4 : absent\n"
                       "Message 5 : TROUVÉ en clair (Windows-1252) à l'octet 1048571\n"
                       "3 message(s) en clair sur 5 dans prog.bin (1 trop court(s) pour être cherché(s)).\n");
}

TEST(CliCheckBinary, ExitStatusTellsWhetherAnyMessageIsInPlain)
{
    TemporaryWorkDir dir;
    // Writes a UTF-8 listing to secrets.inc with the Greek word and "secret".
    ASSERT_EQ(runCli({"--encoding", "utf-8", "-o", "secrets.inc", "-k", "A", "Ελλάδα", "secret"}).status, 0);
    // Only the first five letters of the word, so no message is whole in the file and the run
    // exits 0.
    writeBytes("clean.bin", QByteArray(4096, '\0') + QStringLiteral("Ελλάδ").toUtf8());
    // --output names the listing to check.
    CliRun run = runCli({"--check-binary", "clean.bin", "--output", "secrets.inc", "--encoding", "utf-8"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : absent\nMessage 2 : absent\nAucun message en clair dans clean.bin.\n");

    writeBytes("dirty.bin", "xx" + QStringLiteral("Ελλάδα").toUtf8());
    run = runCli({"--check-binary", "dirty.bin", "-o", "secrets.inc", "--encoding", "utf-8"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Message 1 : TROUVÉ en clair (UTF-8) à l'octet 2\n")) << run.out.toStdString();

    // Without --encoding a UTF-8 listing is read as UTF-8, so its texts are
    // searched in UTF-16LE too.
    writeBytes("wide.bin", "xx" + utf16le(QStringLiteral("Ελλάδα")));
    run = runCli({"--check-binary", "wide.bin", "-o", "secrets.inc"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 2\n")) << run.out.toStdString();

    run = runCli({"--check-binary", "absent.bin", "-o", "secrets.inc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ombrelis-cli: Impossible d'ouvrir le fichier absent.bin : le fichier n'existe pas\n");
    // A Pascal program given as the listing is refused with 2 on its first line.
    writeBytes("prog.pas", "program x;\n");
    run = runCli({"--check-binary", "clean.bin", "-o", "prog.pas"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: prog.pas, ligne 1 : « CONST » attendu\n");
}

TEST(CliCheckBinary, SearchesEveryReadingOfAListingWhoseEncodingIsGuessed)
{
    TemporaryWorkDir dir;
    // Windows-1252 text whose bytes C3 A9 74 C3 A9 are also valid UTF-8 ("été").
    const QString text = QStringLiteral("Ã©tÃ©");
    // Written in the default Windows-1252 form; its bytes also read as UTF-8, so the form is
    // ambiguous without --encoding.
    ASSERT_EQ(runCli({"-k", "K", "-o", "w.dta", text}).status, 0);
    // The program holds the Windows-1252 reading in UTF-16LE at byte 100.
    writeBytes("prog.bin", QByteArray(100, '\0') + utf16le(text));
    const CliRun run = runCli({"--check-binary", "prog.bin", "-o", "w.dta"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 100\n")) << run.out.toStdString();
}

// A comment-less listing (the plain texts stripped from a shipped source) or
// one whose comments went stale must not pass for clean: what the program
// holds is what the constants decipher to.
TEST(CliCheckBinary, SearchesWhatTheConstantsHoldWhateverTheComments)
{
    TemporaryWorkDir dir;
    ASSERT_EQ(runCli({"-k", "K", "--encoding", "utf-8", "-o", "full.inc", "Texte réel du titre", "Second texte"}).status,
              0);
    const QByteArray full = readBytes("full.inc");
    QByteArray bare;
    // Keeps each line whose trimmed start is not "//" and drops the empty piece after the last LF;
    // kept lines still end in CR, so bare.inc keeps CRLF endings.
    for (const QByteArray &line : full.split('\n')) {
        if (!line.trimmed().startsWith("//") && !line.isEmpty())
            bare += line + '\n';
    }
    writeBytes("bare.inc", bare);
    // The comment of message 2 now names another text than its constant holds.
    writeBytes("stale.inc", QByteArray(full).replace("Second texte", "Ancien texte"));
    // 64 zeros, the title in UTF-8 (19 characters, 20 bytes with é), 64 zeros and message 2 in
    // UTF-16LE, which starts at 64 + 20 + 64 = 148.
    writeBytes("prog.bin", QByteArray(64, '\0') + QStringLiteral("Texte réel du titre").toUtf8() + QByteArray(64, '\0')
                               + utf16le("Second texte"));

    // No comments to read: the texts come only from deciphering the constants.
    CliRun run = runCli({"--check-binary", "prog.bin", "bare.inc", "--encoding", "utf-8"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : TROUVÉ en clair (UTF-8) à l'octet 64\n"
                       "Message 2 : TROUVÉ en clair (UTF-16LE) à l'octet 148\n"
                       "2 message(s) en clair sur 2 dans prog.bin.\n");

    // The stale comment is reported, the deciphered text is found, and the comment's text is
    // searched too.
    run = runCli({"--check-binary", "prog.bin", "stale.inc"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Message 2 : son commentaire ne dit pas le texte de sa constante ; celui de la "
                                 "constante, déchiffrée, est cherché, et celui du commentaire aussi\n"
                                 "Message 2 : TROUVÉ en clair (UTF-16LE) à l'octet 148\n"))
        << run.out.toStdString();
    // What the stale comment says, left in the program, is found too.
    writeBytes("old.bin", QByteArray(16, '\0') + "Ancien texte");
    run = runCli({"--check-binary", "old.bin", "stale.inc"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Message 2 : le texte de son commentaire est TROUVÉ en clair (UTF-8) à l'octet "
                                 "16\n"))
        << run.out.toStdString();

    // An ANSI program holds a UTF-8 listing's text in Windows-1252.
    writeBytes("ansi.bin", "--" + QByteArray("Texte r\xe9" "el du titre") + "--");
    run = runCli({"--check-binary", "ansi.bin", "bare.inc", "--encoding", "utf-8"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Message 1 : TROUVÉ en clair (Windows-1252) à l'octet 2\n")) << run.out.toStdString();

    // The listing as an argument or through --output, the same one not twice.
    EXPECT_EQ(runCli({"--check-binary", "prog.bin", "-o", "bare.inc", "--encoding", "utf-8"}).out,
              runCli({"--check-binary", "prog.bin", "bare.inc", "--encoding", "utf-8"}).out);
    // The same file by both routes is refused.
    run = runCli({"--check-binary", "prog.bin", "-o", "bare.inc", "bare.inc"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: --check-binary : le fichier bare.inc est donné deux fois\n");
}

// A caption typed in a form designer often lacks the blanks the message
// has at either end.
TEST(CliCheckBinary, SaysWhenATextIsFoundWithoutItsBlanks)
{
    TemporaryWorkDir dir;
    // ENGINE is quoted with a blank at each end; TITLE is never planted.
    writeBytes("messages.txt", "ENGINE = ' Based on the engine '\nTITLE = Titre\n");
    ASSERT_EQ(runCli({"-k", "K", "--messages-file", "messages.txt", "--named"}).status, 0);
    // Only the trimmed text is in the program, at byte 10, so the report says its blanks are
    // missing.
    writeBytes("prog.bin", QByteArray(10, '\0') + "Based on the engine" + QByteArray(10, '\0'));
    CliRun run = runCli({"--check-binary", "prog.bin"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "Message ENGINE : TROUVÉ en clair sans ses blancs de début ou de fin (Windows-1252) à "
                       "l'octet 10\n"
                       "Message TITLE : absent\n"
                       "1 message(s) en clair sur 2 dans prog.bin.\n");
    // The whole text tells more than the trimmed one found before it.
    writeBytes("prog.bin", "xxBased on the engine__ Based on the engine ");
    run = runCli({"--check-binary", "prog.bin"});
    EXPECT_TRUE(run.out.startsWith("Message ENGINE : TROUVÉ en clair (Windows-1252) à l'octet 23\n"))
        << run.out.toStdString();
}

// A build keeps its log, often in public: a run that a build makes prints
// no plain text, unless asked.
TEST(CliBuild, AUnitOrAMessagesFilePrintsASummaryAndNoText)
{
    TemporaryWorkDir dir;
    const QString secret = QStringLiteral("Mot de passe très secret");
    writeBytes("messages.txt", "SECRET = " + secret.toUtf8() + "\n");
    const QStringList fromFile{"-k", "K", "--messages-file", "messages.txt", "--named", "--encoding", "utf-8"};

    CliRun run = runCli(fromFile);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Only the file name and a count are printed.
    EXPECT_EQ(run.out, "CODE.DTA écrit : 1 message chiffré (--encoding utf-8).\n");
    EXPECT_EQ(run.err, "");
    // The listing on disk still holds the text in its comment.
    EXPECT_TRUE(readBytes("CODE.DTA").contains(secret.toUtf8()));

    run = runCli(fromFile + QStringList{"--unit", "Secrets"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Secrets.pas écrit : unité Secrets, 1 message chiffré (--encoding utf-8).\n");
    EXPECT_EQ(run.err, "");
    const QByteArray unit = readBytes("Secrets.pas");
    // A unit header, a compiler switch and an interface section come before CONST, and the unit
    // ends with end.
    EXPECT_TRUE(unit.startsWith("unit Secrets;\r\n\r\n{$IFDEF FPC}{$H+}{$ENDIF}\r\n\r\ninterface\r\n\r\nCONST\r\n"))
        << unit.data();
    EXPECT_TRUE(unit.endsWith("\r\nend.\r\n"));

    // An empty message then the secret, to be written as a unicode unit under src, which does not
    // exist yet.
    const QStringList more{"-k", "K", "--unit", "MoreTexts", "-o", "src/MoreTexts.pas", "--encoding", "unicode", "--", "",
                           secret};
    run = runCli(more);
    // A missing directory is a write failure, status 1.
    EXPECT_EQ(run.status, 1) << "no such directory";
    QDir().mkdir("src");
    run = runCli(more);
    // The summary names the output path as given.
    EXPECT_EQ(run.out, "src/MoreTexts.pas écrit : unité MoreTexts, 1 message chiffré (--encoding unicode).\n");
    EXPECT_FALSE(run.out.contains(secret));

    // A mistyped command in a build must not replace a source of the
    // program, nor another unit; the same unit is written again.
    writeBytes("fenetre.pas", "unit fenetre;\n");
    // Other.pas holds unit Secrets, which is not the unit Other.
    writeBytes("Other.pas", unit);
    // Each file exists but is not the unit asked for, so the run is refused with 2 and the file
    // kept.
    for (const auto &[name, file] : {std::pair{"fenetre", "fenetre.pas"}, {"Other", "Other.pas"}}) {
        run = runCli(fromFile + QStringList{"--unit", name, "-o", file});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, QStringLiteral("ombrelis-cli: %1 existe et n'est pas l'unité %2 qu'écrit ombrelis-cli : il "
                                          "n'est pas remplacé\n")
                               .arg(file, name));
    }
    EXPECT_EQ(readBytes("fenetre.pas"), "unit fenetre;\n");
    // A file holding unit Secrets is accepted when the unit is asked for as secrets, so the name
    // matches without regard to case.
    writeBytes("secrets.pas", unit);
    EXPECT_EQ(runCli(fromFile + QStringList{"--unit", "secrets", "-o", "secrets.pas"}).status, 0);

    // --show prints the unit itself, with LF instead of CRLF line endings.
    run = runCli(fromFile + QStringList{"--unit", "Secrets", "--show"});
    EXPECT_EQ(run.out.toUtf8(), QByteArray(unit).replace("\r\n", "\n"));
    // A listing with --show and --decoder prints the text and the decoder for UTF-8 strings.
    run = runCli(fromFile + QStringList{"--show", "--decoder"});
    EXPECT_TRUE(run.out.contains(secret));
    EXPECT_TRUE(run.out.endsWith(ombrelis::DecoderLines(ombrelis::ListingForm::Utf8Strings).join('\n') + '\n'));
}

// Upgrading ombrelis-cli does not stop a build: the unit an earlier version
// wrote is replaced, though --verify, which checks the text written now,
// does not take it; a unit written by hand is still kept.
TEST(CliBuild, AUnitAnEarlierVersionWroteIsReplacedAndNoOther)
{
    TemporaryWorkDir dir;
    const QStringList write{"-k", "K", "--unit", "Secrets", "Bonjour"};
    ASSERT_EQ(runCli(write).status, 0);
    const QByteArray current = readBytes("Secrets.pas");
    // Puts one of the units kept under OMBRELIS_EARLIER_UNITS in place of Secrets.pas.
    const auto putEarlier = [](const char *earlier) {
        writeBytes("Secrets.pas", readBytes(QStringLiteral(OMBRELIS_EARLIER_UNITS "/") + QLatin1String(earlier)));
    };
    // --verify does not take these three units: status 2.
    for (const char *earlier : {"first_windows1252.pas", "first_unicode.pas", "switches_utf8.pas"}) {
        putEarlier(earlier);
        EXPECT_EQ(runCli({"--verify", "Secrets.pas"}).status, 2) << earlier;
    }
    // Writing over each of the four replaces it with exactly the current unit.
    for (const char *earlier : {"first_windows1252.pas", "first_unicode.pas", "switches_utf8.pas",
                                "functions_windows1252.pas"}) {
        SCOPED_TRACE(earlier);
        putEarlier(earlier);
        const CliRun run = runCli(write);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(readBytes("Secrets.pas"), current);
    }

    // A hand-written unit of the same name, with its own uses clause and function.
    const QByteArray handWritten = "unit Secrets;\n\ninterface\n\nuses SysUtils;\n\nCONST\n  cle = 'K';\n\n"
                                   "function MotDePasse : String;\n\nimplementation\n\nfunction MotDePasse : "
                                   "String;\nbegin\n  Result := 'x';\nend;\n\nend.\n";
    writeBytes("Secrets.pas", handWritten);
    // Refused with 2, and the file is left as it was.
    const CliRun run = runCli(write);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: Secrets.pas existe et n'est pas l'unité Secrets qu'écrit ombrelis-cli : il "
                       "n'est pas remplacé\n");
    EXPECT_EQ(readBytes("Secrets.pas"), handWritten);
}

// Every reader reads a unit as it reads a listing, in the form its decode
// says.
TEST(CliBuild, EveryReaderReadsAUnitInTheFormOfItsDecode)
{
    TemporaryWorkDir dir;
    // A text ending in a blank, so the search below finds it only without its blanks.
    const QString text = QStringLiteral("Fondé sur le moteur ");
    // Each round writes Secrets.pas in one form and reads it with --verify, --check-binary and
    // --reload, none given --encoding.
    for (const char *encoding : {"windows-1252", "utf-8", "unicode"}) {
        SCOPED_TRACE(encoding);
        ASSERT_EQ(runCli({"-k", "clé", "--encoding", encoding, "--unit", "Secrets", text}).status, 0);
        CliRun run = runCli({"--verify", "Secrets.pas"});
        EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, "Message 1 : conforme\n1 message(s) conforme(s) sur 1.\n");

        // The trimmed text in UTF-16LE at byte 2.
        writeBytes("prog.bin", "--" + utf16le(text.trimmed()) + "--");
        run = runCli({"--check-binary", "prog.bin", "Secrets.pas"});
        EXPECT_EQ(run.status, 3) << run.err.toStdString();
        EXPECT_EQ(run.out, "Message 1 : TROUVÉ en clair sans ses blancs de début ou de fin (UTF-16LE) à l'octet 2\n"
                           "1 message(s) en clair sur 1 dans prog.bin.\n");

        // Reloading a unit prints it with LF endings, comments included.
        run = runCli({"--reload", "-o", "Secrets.pas"});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("unit Secrets;\n\n{$IFDEF FPC}{$H+}{$ENDIF}\n\ninterface\n\nCONST\n"))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("  // mess1 = '" + text + "'\n")) << run.out.toStdString();
    }
    // A unit in a file a compiler would not look for it in.
    ASSERT_TRUE(QFile::rename("Secrets.pas", "Messages.pas"));
    // The file name is reported first, and the run exits 3.
    CliRun misnamed = runCli({"--verify", "Messages.pas"});
    EXPECT_EQ(misnamed.status, 3);
    EXPECT_TRUE(misnamed.out.startsWith("Fichier : le compilateur cherche l'unité Secrets dans Secrets.pas, "
                                        "Secrets.pp, secrets.pas, secrets.pp, SECRETS.PAS ou SECRETS.PP, non dans "
                                        "Messages.pas\n"))
        << misnamed.out.toStdString();
    // Byte arrays checked as strings.
    misnamed = runCli({"--verify", "Messages.pas", "--encoding", "windows-1252"});
    EXPECT_TRUE(misnamed.out.contains("Forme : le decode de cette unité est celui de --encoding unicode, non de "
                                      "--encoding windows-1252\n"))
        << misnamed.out.toStdString();
    // A unicode listing, which declares byte arrays.
    ASSERT_EQ(runCli({"-k", "clé", "--encoding", "unicode", "-o", "arrays.dta", text}).status, 0);
    // Verified as UTF-8 strings, the form mismatch is reported with 3.
    misnamed = runCli({"--verify", "arrays.dta", "--encoding", "utf-8"});
    EXPECT_EQ(misnamed.status, 3);
    EXPECT_TRUE(misnamed.out.startsWith("Forme : cette liste déclare des tableaux d'octets, pas les chaînes de "
                                        "--encoding utf-8 ; refaites-la dans cette forme ou vérifiez-la sans "
                                        "--encoding\n"))
        << misnamed.out.toStdString();

    // A utf-8 unit checked as another form.
    ASSERT_EQ(runCli({"-k", "clé", "--encoding", "utf-8", "--unit", "Secrets", text}).status, 0);
    CliRun run = runCli({"--verify", "Secrets.pas", "--encoding", "windows-1252"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.startsWith("Forme : le decode de cette unité est celui de --encoding utf-8, non de --encoding "
                                   "windows-1252\n"))
        << run.out.toStdString();
    // The same mismatch is a refusal with 2 in --check-binary, while --verify reports it with 3;
    // prog.bin is the one the loop left.
    run = runCli({"--check-binary", "prog.bin", "Secrets.pas", "--encoding", "windows-1252"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: --encoding windows-1252 ne convient pas à Secrets.pas, dont le decode est celui "
                       "de --encoding utf-8\n");
}

TEST(CliRandomKey, DrawsTwentyLettersAndDigitsAndUsesThem)
{
    TemporaryWorkDir dir;
    // No key given: the drawn key is told on standard error.
    const CliRun first = runCli({"--random-key", "secret"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    // Exactly 20 ASCII letters or digits, alone on that line.
    const QRegularExpression told("^Clé tirée au hasard : ([A-Za-z0-9]{20})\n$");
    const QRegularExpressionMatch match = told.match(first.err);
    ASSERT_TRUE(match.hasMatch()) << first.err.toStdString();
    // The listing uses the key that was told.
    EXPECT_TRUE(readBytes("CODE.DTA").contains("   cle = '" + match.captured(1).toLatin1() + "';"));
    EXPECT_EQ(runCli({"--verify"}).status, 0);

    // A second draw must give another key, so the two error lines differ.
    const CliRun second = runCli({"--random-key", "secret"});
    EXPECT_NE(second.err, first.err);
    // --random-key with -k is two key sources: status 2.
    EXPECT_EQ(runCli({"--random-key", "-k", "a", "m"}).status, 2);
}

TEST(Cli, HelpAndVersionAreInFrench)
{
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Utilisation : ")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Affiche cette aide."));
    EXPECT_TRUE(help.out.contains("--key-file <FICHIER>"));
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version output starts with the program name followed by 1.
    EXPECT_TRUE(version.out.startsWith("ombrelis-cli 1.")) << version.out.toStdString();
}

} // namespace
