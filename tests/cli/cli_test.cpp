// ombrelis-cli run as a build script would run it: a real process, its exit
// status, its standard output and error, and the files it leaves.
#include "decoder_text.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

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
        FailureCase{"no key", {"m"}, 2, "aucune clé : donnez --key, --key-file ou la variable OMBRELIS_KEY"},
        FailureCase{"two keys", {"-k", "a", "--key-file", "f", "m"}, 2,
                    "--key et --key-file ne peuvent pas être donnés ensemble"},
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
