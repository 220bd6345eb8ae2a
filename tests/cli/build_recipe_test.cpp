// ombrelis-cli as a build runs it before the compiler: a unit that would
// not change is left as it is, so that nothing is compiled again, and each
// unit of a program may take its key from a variable of its own.
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using ::PrintTo;

// Runs stat(2) and records a failed call only as a non-fatal expectation, because GoogleTest's
// ASSERT_* macros work only in functions returning void; the braces value-initialise the struct
// before the call.
struct stat statusOf(const char *path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path, &status), 0);
    return status;
}

// A time long past, so that a write within the same clock tick still shows.
void backdate(const char *path)
{
    // Sets both the access and the modification time to one billion seconds after the epoch with
    // no nanoseconds, so any later write moves the modification time to the present and shows even
    // within the same second as the write before it.
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // AT_FDCWD resolves a relative path against the current directory and flag 0 follows symbolic
    // links; a failure here ends only this helper, so the calling test goes on and its later time
    // checks are what fail.
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// One case of the unchanged-output test: the arguments of a run, the file that run writes and the
// exact text its summary line ends with.
struct WrittenCase
{
    // Label printed for the case and turned by testName into the test's name.
    const char *what;
    QStringList arguments;
    // Path of the written file as the summary names it; neither case passes -o, so it is the
    // default output of that kind of run.
    const char *file;
    const char *summary; // what follows the file's name and its state
};

// Lets GoogleTest print a failing case by its label instead of dumping the bytes of the struct.
void PrintTo(const WrittenCase &tested, std::ostream *out)
{
    *out << tested.what;
}

// Key K and named UTF-8 messages from messages.txt, shared by both cases so that they differ only
// in whether a unit is asked for.
const QStringList fromMessages{"-k", "K", "--messages-file", "messages.txt", "--named", "--encoding", "utf-8"};

// A unit run writes Secrets.pas and names its unit in the summary; a plain listing run writes
// CODE.DTA and its summary starts with the message count.
const WrittenCase writtenCases[] = {
    {"unit", fromMessages + QStringList{"--unit", "Secrets"}, "Secrets.pas",
     " : unité Secrets, 1 message chiffré (--encoding utf-8).\n"},
    {"listing from a messages file", fromMessages, "CODE.DTA", " : 1 message chiffré (--encoding utf-8).\n"},
};

class CliUnchanged : public testing::TestWithParam<WrittenCase>
{
};

// Writes once, runs again with the same inputs and expects the file untouched, then changes either
// the file or the messages and expects a rewrite.
TEST_P(CliUnchanged, AFileThatWouldNotChangeIsLeftAsItIsAndSaysSo)
{
    const WrittenCase &written = GetParam();
    TemporaryWorkDir dir;
    writeBytes("messages.txt", "TITRE = Été à Noël\n");
    ProcessRun run = runCli(written.arguments);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString(written.file) + " écrit" + written.summary);
    // Kept to compare with the content left after the later rewrites.
    const QByteArray first = readBytes(written.file);

    // Backdated before the second run, so that any write by it would show as a changed
    // modification time.
    backdate(written.file);
    const struct stat before = statusOf(written.file);
    run = runCli(written.arguments);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Same summary tail as on the first run; only the words after the file name tell that nothing
    // was written.
    EXPECT_EQ(run.out, QString(written.file) + " déjà à jour, non réécrit" + written.summary);
    EXPECT_EQ(run.err, "");
    const struct stat after = statusOf(written.file);
    // The same inode rules out a new file renamed over the old one; the same modification time,
    // seconds and nanoseconds, rules out a write in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Another text, or the file changed by hand, is written again.
    for (const QByteArray &change : {QByteArray("file"), QByteArray("messages")}) {
        // Names the current change in every failure reported during this round.
        SCOPED_TRACE(change.constData());
        // "file" appends a CRLF to the file as first written, like a hand edit; "messages" adds "
        // !" to the one text.
        if (change == "file")
            writeBytes(written.file, first + "\r\n");
        else
            writeBytes("messages.txt", "TITRE = Été à Noël !\n");
        // Backdated again each round, so the inequality below compares the fresh modification time
        // with the backdated one.
        backdate(written.file);
        run = runCli(written.arguments);
        EXPECT_EQ(run.out, QString(written.file) + " écrit" + written.summary);
        EXPECT_NE(statusOf(written.file).st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    // The "file" round rewrites the first content; only the "messages" round leaves a different
    // text, so this confirms the last rewrite carries the new message.
    EXPECT_NE(readBytes(written.file), first);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliUnchanged, testing::ValuesIn(writtenCases),
                         [](const auto &info) { return testName(info.param.what); });

// One case of --key-env: the child's environment, its arguments, and the expected exit status and
// standard error.
struct KeyEnvCase
{
    const char *what;
    // Variables set for the child; the empty map of "no variable name" sets none.
    QMap<QString, QString> environment;
    QStringList arguments;
    int status;
    const char *error; // the whole of standard error, or nullptr when the unit is written
};

void PrintTo(const KeyEnvCase &tested, std::ostream *out)
{
    *out << tested.what;
}

// Key from CLE_AUTRES, unit Autres, and one message "texte" given as an argument.
const QStringList unitUnderKeyEnv{"--key-env", "CLE_AUTRES", "--unit", "Autres", "texte"};

// The two successful cases show the named variable is read even beside OMBRELIS_KEY; "variable
// unset" shows OMBRELIS_KEY is no fallback once --key-env is given; every refusal exits with 2.
const KeyEnvCase keyEnvCases[] = {
    {"variable set", {{"CLE_AUTRES", "clé autre"}}, unitUnderKeyEnv, 0, nullptr},
    {"variable set beside OMBRELIS_KEY",
     {{"CLE_AUTRES", "clé autre"}, {"OMBRELIS_KEY", "clé commune"}},
     unitUnderKeyEnv,
     0,
     nullptr},
    {"variable unset", {{"OMBRELIS_KEY", "clé commune"}}, unitUnderKeyEnv, 2,
     "ombrelis-cli: aucune clé : la variable que nomme --key-env n'est pas définie\n"},
    {"variable empty", {{"CLE_AUTRES", ""}}, unitUnderKeyEnv, 2,
     "ombrelis-cli: aucune clé : la variable CLE_AUTRES de --key-env est vide\n"},
    {"no variable name", {}, {"--key-env", "", "--unit", "Autres", "texte"}, 2,
     "ombrelis-cli: --key-env attend le nom d'une variable d'environnement\n"},
    {"name with an equals sign", {{"CLE_AUTRES", "clé autre"}}, {"--key-env", "CLE_AUTRES=x", "--unit", "Autres", "texte"},
     2,
     "ombrelis-cli: --key-env : ce qui suit n'est pas un nom de variable d'environnement (il contient « = »)\n"},
    {"with another key", {{"CLE_AUTRES", "clé autre"}}, unitUnderKeyEnv + QStringList{"-k", "k"}, 2,
     "ombrelis-cli: une seule clé : --key, --key-file, --key-env ou --random-key\n"},
    {"given twice", {{"CLE_AUTRES", "clé autre"}}, unitUnderKeyEnv + QStringList{"--key-env", "CLE_AUTRES"}, 2,
     "ombrelis-cli: --key-env est donnée deux fois\n"},
    {"with --verify", {{"CLE_AUTRES", "clé autre"}}, {"--verify", "--key-env", "CLE_AUTRES"}, 2,
     "ombrelis-cli: --verify ne prend ni clé ni message\n"},
};

class CliKeyEnv : public testing::TestWithParam<KeyEnvCase>
{
};

// For a refusal, checks the exact error and that no unit appeared; for success, checks the unit
// equals the one an explicit -k with the same key writes.
TEST_P(CliKeyEnv, TakesTheKeyFromTheVariableNamedOrSaysWhichIsMissing)
{
    const KeyEnvCase &keyEnv = GetParam();
    TemporaryWorkDir dir;
    ProcessOptions options;
    options.environment = keyEnv.environment;
    const ProcessRun run = runCli(keyEnv.arguments, options);
    EXPECT_EQ(run.status, keyEnv.status) << run.err.toStdString();
    if (keyEnv.error) {
        EXPECT_EQ(run.err, QString::fromUtf8(keyEnv.error));
        EXPECT_FALSE(QFile::exists("Autres.pas"));
        return;
    }
    EXPECT_EQ(run.err, "");
    const QByteArray unit = readBytes("Autres.pas");
    // Moved aside so that the explicit run below writes a new Autres.pas instead of meeting the
    // existing one.
    ASSERT_TRUE(QFile::rename("Autres.pas", "fromVariable.pas"));
    // In both successful cases CLE_AUTRES holds "clé autre"; this run sets no environment, so its
    // key comes only from -k.
    ASSERT_EQ(runCli({"-k", keyEnv.environment.value("CLE_AUTRES"), "--unit", "Autres", "texte"}).status, 0);
    // Byte equality holds only if the output depends on key and messages alone; a key taken from
    // another variable would give other constants.
    EXPECT_EQ(unit, readBytes("Autres.pas"));
}

INSTANTIATE_TEST_SUITE_P(Cli, CliKeyEnv, testing::ValuesIn(keyEnvCases),
                         [](const auto &info) { return testName(info.param.what); });

// Two units under two keys from the one command a Lazarus project runs
// before each build, as the README gives it.
TEST(CliKeyEnv, TwoUnitsUnderTwoKeysFromOneCommand)
{
    TemporaryWorkDir dir;
    writeBytes("messages.txt", "TITRE = Bonjour\n");
    writeBytes("autres.txt", "AUTEUR = Pozsár Zsolt\n");
    // Path of the built program, single-quoted inside the shell command below.
    const QString cli = QStringLiteral(OMBRELIS_CLI);
    // The two runs are joined with &&, so Autres.pas is written only after the first run
    // succeeded, and the shell exits with the status of the failing or the last run.
    const QString command = QStringLiteral(
        "'%1' --key-env CLE_SECRETS --messages-file messages.txt --named --encoding utf-8 --unit Secrets && "
        "'%1' --key-env CLE_AUTRES --messages-file autres.txt --named --encoding utf-8 --unit Autres").arg(cli);
    ProcessOptions options;
    // A different key in each variable; both contain "clé", which the log check below relies on.
    options.environment = {{"CLE_SECRETS", "première clé"}, {"CLE_AUTRES", "seconde clé"}};
    const ProcessRun run = runProcess("sh", {"-c", command}, options);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Secrets.pas écrit : unité Secrets, 1 message chiffré (--encoding utf-8).\n"
                       "Autres.pas écrit : unité Autres, 1 message chiffré (--encoding utf-8).\n");
    // Both keys contain "clé" and neither summary line does, so a key echoed on standard output
    // fails here.
    EXPECT_FALSE(run.out.contains("clé")) << "no key in the log";
    // Each unit is the one its own key gives.
    for (const auto &[unit, messages, key] : {std::tuple{"Secrets", "messages.txt", "première clé"},
                                              {"Autres", "autres.txt", "seconde clé"}}) {
        const QString file = unit + QStringLiteral(".pas");
        const QByteArray fromVariable = readBytes(file);
        // Removed so that the explicit run writes a fresh file.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_EQ(runCli({"-k", QString::fromUtf8(key), "--messages-file", messages, "--named", "--encoding", "utf-8",
                          "--unit", unit})
                      .status,
                  0);
        EXPECT_EQ(readBytes(file), fromVariable) << unit;
    }
}

} // namespace
