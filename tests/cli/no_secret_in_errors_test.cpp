// Every refusal of ombrelis-cli, given a text holding a secret: what it
// prints goes to build logs, so neither its standard output nor its
// standard error may hold any of it. A line or a text is named by its
// number, a character by its code point. A unit's name is repeated only
// once it is known to be one (an identifier short enough to be a name).
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

// A secret in base64, as an API key is given, and a character of it that
// Windows-1252 lacks.
const QString Secret = QStringLiteral("c2tfS3CR3TWGNY");
// Lacking is U+043C, which the error texts below name only by code point; the loop in the test
// checks that the character itself never appears in either output stream.
const QString Lacking = QStringLiteral("м");

// One refusal: the command line, the files to lay down before the run, and the standard error
// expected after the "ombrelis-cli: " prefix.
struct SecretCase
{
    const char *what;
    QStringList arguments;
    // A null array means no messages.txt is written; the helpers that take no file leave it null
    // by passing {}.
    QByteArray messagesFile; // messages.txt, when given
    QByteArray keyFile;      // key.txt, when given
    QString error;           // standard error, without the program's name
};

class CliRefusal : public testing::TestWithParam<SecretCase>
{
};

TEST_P(CliRefusal, NamesWhereTheFaultIsWithoutRepeatingTheText)
{
    const SecretCase &c = GetParam();
    TemporaryWorkDir dir;
    // isNull, not isEmpty, decides, so an empty but non-null array would still create an empty
    // file.
    if (!c.messagesFile.isNull())
        writeBytes("messages.txt", c.messagesFile);
    if (!c.keyFile.isNull())
        writeBytes("key.txt", c.keyFile);
    // Every case expects status 2 and one line on standard error compared whole, so a refusal that
    // adds any text to its message already fails here, before the scan for the secret.
    const ProcessRun run = runCli(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: " + c.error + "\n");
    for (const QString &output : {run.out, run.err}) {
        // The search ignores case, so a lowered copy of the secret, as in the name taken twice, is
        // caught as well as the secret as given.
        EXPECT_FALSE(output.contains(QStringLiteral("S3CR3T"), Qt::CaseInsensitive)) << output.toStdString();
        EXPECT_FALSE(output.contains(Lacking)) << output.toStdString();
    }
    // A refusal leaves no CODE.DTA listing in the work directory.
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
}

SecretCase named(const char *what, const QByteArray &file, const QString &error)
{
    // Named form: each file line is NOM=TEXTE, and the key is the plain "A", so only the file can
    // hold the secret.
    return {what, {"-k", "A", "--named", "--messages-file", "messages.txt"}, file, {}, error};
}

// One message per line; options such as {"--encoding", "utf-8"} are appended after the file, which
// brings in the UTF-8 byte bounds.
SecretCase lines(const char *what, const QByteArray &file, const QString &error, const QStringList &options = {})
{
    return {what, QStringList{"-k", "A", "--messages-file", "messages.txt"} + options, file, {}, error};
}

// Everything is on the command line, so no file is written.
SecretCase arguments(const char *what, const QStringList &arguments, const QString &error)
{
    return {what, arguments, {}, {}, error};
}

const QByteArray secret = Secret.toUtf8();
// Each copy of Lacking is one character but two bytes in UTF-8, which the UTF-8 line case uses: 14
// + 120 + 61 × 2 = 256 bytes over only 195 characters, so the byte bound of 254 alone is crossed.
const QByteArray lacking = Lacking.toUtf8();
// Appended directly after "messages.txt, ligne 1", so it starts with " : " to join the place to
// the reason.
const QString notAnIdentifier = QStringLiteral(" : ce qui précède le premier « = » n'est pas un identificateur Pascal "
                                               "(une lettre ASCII ou _, puis lettres, chiffres et _)");

// Lengths sit just past each bound, with the 14-character Secret: 14 + 50 = 64 for a name or unit
// name (63 allowed), 14 + 241 = 255 for a line or message (254 allowed), 14 + 7 = 21 for a key (20
// allowed). Messages are named by number: with "" as message 1, the faulty text is message 2. The
// two names taken twice differ only in case, yet still clash.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliRefusal,
    testing::Values(
        named("a named line that is a base64 secret", secret + "=\n",
              "messages.txt, ligne 1 : le texte qui suit le premier « = » est vide"),
        named("a secret named", "A=x\n" + secret + "=''\n",
              "messages.txt, ligne 2 : le texte qui suit le premier « = » est vide"),
        named("a name too long", secret + QByteArray(50, 'x') + "=x\n",
              "messages.txt, ligne 1 : le nom a 64 caractères, plus que les 63 permis"),
        named("a name taken twice", secret + "=a\n" + secret.toLower() + "=b\n",
              "messages.txt, ligne 2 : le nom qu'elle donne est déjà pris ligne 1"),
        named("a secret before the equals sign", "token " + secret + "=x\n", "messages.txt, ligne 1" + notAnIdentifier),
        named("a secret in a url", "https://x.example/?k=" + secret + "\n", "messages.txt, ligne 1" + notAnIdentifier),
        named("a line without equals", secret + "\n", "messages.txt, ligne 1 n'a pas la forme NOM=TEXTE"),
        named("an apostrophe left open", "A='" + secret + "\n",
              "messages.txt, ligne 1 : l'apostrophe qui ouvre le message n'est pas fermée"),
        named("text after the closing apostrophe", "A='x'" + secret + "\n",
              "messages.txt, ligne 1 : du texte suit l'apostrophe qui ferme le message ; une apostrophe dans le message se "
              "double : 'l''été'"),
        lines("a line that is not utf8", "ok\n" + secret + "\xe9\n", "messages.txt, ligne 2 n'est pas du texte UTF-8"),
        lines("a line too long", secret + QByteArray(241, 'x') + "\n", "messages.txt, ligne 1 dépasse 254 caractères"),
        lines("a line too long in utf8", secret + QByteArray(120, 'x') + lacking.repeated(61) + "\n",
              "messages.txt, ligne 1 dépasse 254 octets en UTF-8", {"--encoding", "utf-8"}),
        lines("a line with a control character", secret + "\x01\n",
              "messages.txt, ligne 1 contient un caractère de contrôle (U+0001)"),
        lines("a line with a character windows-1252 lacks", secret + lacking + "\n",
              "messages.txt, ligne 1 contient le caractère U+043C, absent du jeu Windows-1252"),
        lines("a line with a line separator", secret + "\u2028x\n", "messages.txt, ligne 1 contient un saut de ligne"),
        lines("a line with a noncharacter", secret + QStringLiteral("\uFFFE").toUtf8() + "\n",
              "messages.txt, ligne 1 contient U+FFFE, un non-caractère d'Unicode, que decode ne rend pas tel quel",
              {"--encoding", "utf-8"}),
        lines("lines too many to read back", (secret + QByteArray(240, 'a') + '\n').repeated(830),
              "La liste ferait 1082126 octets, plus que les 1048576 qu'une liste de codes peut avoir"),
        arguments("a message with a character windows-1252 lacks", {"-k", "A", "", Secret + Lacking},
                  "Le message 2 contient le caractère U+043C, absent du jeu Windows-1252"),
        arguments("a message too long", {"-k", "A", Secret + QString(241, u'x')}, "Le message 1 dépasse 254 caractères"),
        arguments("a message with a line break", {"-k", "A", Secret + "\nx"}, "Le message 1 contient un saut de ligne"),
        arguments("a message with a control character", {"-k", "A", Secret + "\x7f"},
                  "Le message 1 contient un caractère de contrôle (U+007F)"),
        arguments("a key with a character windows-1252 lacks", {"-k", Secret + Lacking, "m"},
                  "La clé contient le caractère U+043C, absent du jeu Windows-1252"),
        arguments("a key too long", {"-k", Secret + QString(7, u'x'), "m"}, "La clé dépasse 20 caractères"),
        arguments("a key with a control character", {"-k", Secret + "\x1b", "m"},
                  "La clé contient un caractère de contrôle (U+001B)"),
        arguments("a key with a line break", {"-k", Secret + "\rx", "m"}, "La clé contient un saut de ligne"),
        SecretCase{"a key file that is not utf8", {"--key-file", "key.txt", "m"}, {}, secret + "\xe9\n",
                   "Le fichier de clé « key.txt » n'est pas du texte UTF-8"},
        SecretCase{"a key file with a character windows-1252 lacks", {"--key-file", "key.txt", "m"}, {},
                   secret + lacking + "\n", "La clé contient le caractère U+043C, absent du jeu Windows-1252"},
        arguments("a message taken for an option", {"-k", "A", "--" + Secret},
                  "option inconnue ; un message qui commence par « - » se donne après « -- »"),
        arguments("a message taken for short options", {"-k", "A", "-" + Secret},
                  "option inconnue ; un message qui commence par « - » se donne après « -- »"),
        arguments("a message taken for the value of an option", {"-k", "A", "--encoding", Secret},
                  "codage inconnu : --encoding prend windows-1252, utf-8 ou unicode"),
        arguments("a key given for the name of its variable", {"--key-env", Secret, "m"},
                  "aucune clé : la variable que nomme --key-env n'est pas définie"),
        arguments("a base64 key given for the name of its variable", {"--key-env", Secret + "=", "m"},
                  "--key-env : ce qui suit n'est pas un nom de variable d'environnement (il contient « = »)"),
        arguments("a unit name that is no identifier", {"-k", "A", "--unit", Secret + "=", "m"},
                  "le nom d'unité n'est pas un identificateur Pascal (lettres ASCII, chiffres et _)"),
        arguments("a unit name too long", {"-k", "A", "--unit", Secret + QString(50, u'x'), "m"},
                  "le nom d'unité a 64 caractères, plus que les 63 permis")),
    NameFromWhat());

// Bytes that are not UTF-8 reach the program only through a shell.
TEST(CliRefusal, TextThatIsNotUtf8IsNamedByWhereItStands)
{
    TemporaryWorkDir dir;
    // printf octal escapes put raw bytes into an argument or the OMBRELIS_KEY variable: a lone
    // \351 byte breaks UTF-8, and \357\273\277 puts a byte order mark at the start of the key.
    const std::pair<QString, QString> cases[] = {
        {R"sh(exec "$0" -k A "$(printf 'c2tfS3CR3TWGNY\351')")sh", "L'argument 3 n'est pas du texte UTF-8"},
        {R"sh(exec "$0" -k "$(printf '\357\273\277c2tfS3CR3TWGNY')" m)sh",
         "L'argument 2 commence par une marque d'ordre des octets (U+FEFF)"},
        {R"sh(OMBRELIS_KEY="$(printf 'c2tfS3CR3TWGNY\351')" exec "$0" m)sh",
         "La variable OMBRELIS_KEY n'est pas du texte UTF-8"},
    };
    for (const auto &[command, error] : cases) {
        // sh -c takes OMBRELIS_CLI as $0, so each command's exec "$0" replaces the shell with the
        // program; arguments are counted from -k as 1, so in -k A text the text is argument 3.
        const ProcessRun run = runProcess("/bin/sh", {"-c", command, OMBRELIS_CLI});
        EXPECT_EQ(run.status, 2) << command.toStdString();
        EXPECT_EQ(run.err, "ombrelis-cli: " + error + "\n");
        // Unlike the table's scan, this one is case-sensitive and looks at both streams joined.
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("S3CR3T"))) << command.toStdString();
    }
}

} // namespace
