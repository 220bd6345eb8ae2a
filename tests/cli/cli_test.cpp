// ombrelis-cli run as a build script would run it: a real process, its exit
// status, its standard output and error, and the files it leaves.
#include "decoder_text.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "test_names.h"

#include <gtest/gtest.h>


namespace {

using ::PrintTo;

struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList &arguments, const QByteArray &input = {}, const QString &envKey = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("OMBRELIS_KEY");
    if (!envKey.isNull())
        environment.insert("OMBRELIS_KEY", envKey);
    process.setProcessEnvironment(environment);
    process.start(OMBRELIS_CLI, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

const QByteArray listingAB("CONST\r\n   cle = 'A';\r\n  // mess1 = 'ab'\r\n    _mess1 = '\xa2\xa3';\r\n");
const QString displayAB = QStringLiteral("CONST\n   cle = 'A';\n  // mess1 = 'ab'\n    _mess1 = '¢£';\n\n");

TEST(Cli, WritesCodeDtaAndPrintsTheDisplayInUtf8)
{
    TemporaryWorkDir dir;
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
    EXPECT_EQ(run.out, displayAB + ombrelis::DecoderLines().join('\n') + '\n');
    EXPECT_EQ(readBytes("out.pas"), listingAB);
    EXPECT_FALSE(QFile::exists("CODE.DTA"));
}

TEST(Cli, TakesTheKeyFromAFileStandardInputOrTheEnvironment)
{
    TemporaryWorkDir dir;
    writeBytes("key.txt", "A\r\nignored\n");
    EXPECT_EQ(runCli({"--key-file", "key.txt", "ab"}).out, displayAB);
    EXPECT_EQ(runCli({"--key-file", "-", "ab"}, "A\n").out, displayAB);
    EXPECT_EQ(runCli({"ab"}, {}, "A").out, displayAB);
    // An explicit option wins over the environment.
    EXPECT_EQ(runCli({"--key", "A", "ab"}, {}, "other").out, displayAB);
}

TEST(Cli, EmptyArgumentsAreEmptySlotsAndDoubleDashEndsTheOptions)
{
    TemporaryWorkDir dir;
    const CliRun run = runCli({"-k", "A", "--", "", "-x"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n  // mess2 = '-x'\r\n    _mess2 = 'n\xb9';\r\n"));
}

TEST(Cli, ReloadPrintsTheSavedListingWithoutTheDecoder)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", listingAB);
    const CliRun run = runCli({"--reload", "--decoder"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, displayAB);
}

struct FailureCase
{
    const char *what;
    QStringList arguments;
    int status;
    QString error;
};

class CliFailure : public testing::TestWithParam<FailureCase>
{
};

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

INSTANTIATE_TEST_SUITE_P(
    Cli, CliFailure,
    testing::Values(
        FailureCase{"no key", {"m"}, 2, "aucune clé : donnez --key, --key-file, --random-key ou la variable OMBRELIS_KEY"},
        FailureCase{"two keys", {"-k", "a", "--key-file", "f", "m"}, 2,
                    "une seule clé : --key, --key-file ou --random-key"},
        FailureCase{"six messages", {"-k", "a", "1", "2", "3", "4", "5", "6"}, 2, "5 messages au plus"},
        FailureCase{"unknown option", {"--frobnicate"}, 2, "Option inconnue « frobnicate »."},
        FailureCase{"message too long", {"-k", "a", QString(255, u'x')}, 2, "Le message 1 dépasse 254 caractères"},
        FailureCase{"character outside windows-1252", {"-k", "a", "", "π"}, 2,
                    "Le message 2 contient le caractère « π » (U+03C0), absent du jeu Windows-1252"},
        FailureCase{"reload with a key", {"--reload", "-k", "a"}, 2, "--reload ne prend ni clé ni message"},
        FailureCase{"missing key file", {"--key-file", "absent.txt", "m"}, 1,
                    "Impossible de lire le fichier de clé « absent.txt »"},
        FailureCase{"output directory missing", {"-k", "a", "-o", "absent/CODE.DTA", "m"}, 1, "Fichier introuvable"},
        FailureCase{"reload of a missing file", {"--reload", "-o", "absent.dta"}, 1,
                    "Impossible d'ouvrir le fichier absent.dta"}),
    NameFromWhat());

TEST(CliVerify, ExitStatusTellsWhetherEveryMessageMatches)
{
    TemporaryWorkDir dir;
    ASSERT_EQ(runCli({"-k", "A'\t", "l'été", "", "x"}).status, 0);
    CliRun run = runCli({"--verify"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : conforme\nMessage 3 : conforme\n2 message(s) conforme(s) sur 2.\n");

    // A listing edited by hand in the display, then saved elsewhere.
    writeBytes("edited.pas", readBytes("CODE.DTA").replace("mess3 = 'x'", "mess3 = 'y'"));
    run = runCli({"--verify", "edited.pas"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.contains("Message 3 : diffère au caractère 1 (commentaire : « y », constante décodée : « x »)"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("1 message(s) conforme(s) sur 2.\n"));
}

TEST(CliVerify, RefusesWhatIsNoListingAndReportsWhatCannotBeRead)
{
    TemporaryWorkDir dir;
    writeBytes("prog.pas", "CONST\r\n   cle = 'k';\r\nbegin\r\n");
    CliRun run = runCli({"--verify", "prog.pas"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: prog.pas, ligne 3 : ligne inattendue dans une liste de codes\n");
    run = runCli({"--verify", "absent.pas"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ombrelis-cli: Impossible d'ouvrir le fichier absent.pas\n");
}

TEST(CliRandomKey, DrawsTwentyLettersAndDigitsAndUsesThem)
{
    TemporaryWorkDir dir;
    const CliRun first = runCli({"--random-key", "secret"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    const QRegularExpression told("^Clé tirée au hasard : ([A-Za-z0-9]{20})\n$");
    const QRegularExpressionMatch match = told.match(first.err);
    ASSERT_TRUE(match.hasMatch()) << first.err.toStdString();
    EXPECT_TRUE(readBytes("CODE.DTA").contains("   cle = '" + match.captured(1).toLatin1() + "';"));
    EXPECT_EQ(runCli({"--verify"}).status, 0);

    const CliRun second = runCli({"--random-key", "secret"});
    EXPECT_NE(second.err, first.err);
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
    EXPECT_TRUE(version.out.startsWith("ombrelis-cli 1.")) << version.out.toStdString();
}

} // namespace
