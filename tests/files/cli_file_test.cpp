// ombrelis-cli as a real process facing files that are not plain listings:
// FIFOs, device nodes, kernel files, oversized listings, a full standard
// output, odd key files and other ombrelis-cli processes saving at the same
// time. Every process is stopped after a few seconds, so that one that
// blocks fails its test rather than hanging the suite.
#include "files/file_kinds.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using ::PrintTo;

// Far beyond what one run takes, even under the sanitizers.
constexpr int GuardMilliseconds = 5000;

using CliRun = ProcessRun;

// Runs the program with the guard set, so a run that blocks comes back unfinished instead of
// hanging the suite; an empty standardOutput leaves standard output captured in run.out, while a
// name sends it to that file instead.
CliRun runCli(const QStringList &arguments, const QString &standardOutput = {})
{
    ProcessOptions options;
    options.standardOutputFile = standardOutput;
    options.guardMilliseconds = GuardMilliseconds;
    return ::runCli(arguments, options);
}

// What the program saves for key A and message m, as every case below that saves with those
// arguments expects; its lines end in carriage return and line feed, 60 bytes in all.
const QByteArray listingA("CONST\r\n   cle = 'A';\r\n  // mess1 = 'm'\r\n    _mess1 = #174;\r\n");

void writeLargeListing()
{
    // 60 bytes of listing plus 1048576 spaces make 1048636 bytes, just past the 1048576-byte limit
    // that the two oversized-listing cases expect in their message.
    writeBytes("CODE.DTA", listingA + QByteArray(1024 * 1024, ' '));
}

// A node of the kernel's full device (1,7), made here rather than writing to
// the system's: every write to it fails with "no space left".
void makeFullDevice()
{
    makeDeviceNode("full", 'c', makedev(1, 7));
    // Making the node can succeed where opening it fails; checking here turns that into a skip,
    // which returns only from this function and is seen by the test through IsSkipped after
    // prepare.
    QFile full("full");
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "device nodes cannot be opened in " << QDir::currentPath().toStdString();
}

QString canonicalPath(const QString &path)
{
    // Resolves links in the path, so {dir} becomes the directory as the system names it in its
    // messages; Qt gives an empty string for a path that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

struct CliFileCase
{
    const char *what;
    const char *needsRootFor; // nullptr when any user can run the case
    // Run in the fresh work directory before the snapshot; a fatal assertion or a skip inside it
    // stops the test before the program runs.
    std::function<void()> prepare;
    QStringList arguments;
    QString standardOutput; // a file made by prepare, or empty to capture it
    // Expected exit status: in this table 1 goes with a file that cannot be opened, read or
    // written, and 2 with an oversized listing or with an input or output the program refuses
    // outright.
    int status;
    QString error; // "{dir}" stands for the directory the case runs in, as the system names it
};

const CliFileCase cliFileCases[] = {
    {"reload of a FIFO", nullptr, [] { makeFifo("CODE.DTA"); }, {"--reload"}, {}, 1,
     "Impossible d'ouvrir le fichier CODE.DTA : un tube nommé n'est pas un fichier ordinaire"},
    {"verify of a FIFO", nullptr, [] { makeFifo("CODE.DTA"); }, {"--verify"}, {}, 1,
     "Impossible d'ouvrir le fichier CODE.DTA : un tube nommé n'est pas un fichier ordinaire"},
    {"reload of a directory", nullptr, [] { QDir().mkdir("CODE.DTA"); }, {"--reload"}, {}, 1,
     "Impossible d'ouvrir le fichier CODE.DTA : c'est un dossier"},
    {"reload of a dangling link", nullptr, [] { makeLink("absent.dta", "CODE.DTA"); }, {"--reload"}, {}, 1,
     "Impossible d'ouvrir le fichier CODE.DTA : le lien CODE.DTA mène à un fichier absent"},
    {"reload of a loop of links", nullptr,
     [] {
         // CODE.DTA points to other and other back to CODE.DTA, so resolving either never ends and
         // the system gives up after too many links.
         makeLink("other", "CODE.DTA");
         makeLink("CODE.DTA", "other");
     },
     {"--reload"}, {}, 1, "Impossible d'ouvrir le fichier CODE.DTA : trop de liens symboliques"},
    {"key file of endless zeros", nullptr, [] {}, {"--key-file", "/dev/zero", "m"}, {}, 1,
     "Impossible de lire le fichier de clé « /dev/zero » : un périphérique n'est pas un fichier ordinaire"},
    {"key file that is a FIFO", nullptr, [] { makeFifo("key"); }, {"--key-file", "key", "m"}, {}, 1,
     "Impossible de lire le fichier de clé « key » : un tube nommé n'est pas un fichier ordinaire"},
    {"key file in a missing directory", nullptr, [] {}, {"--key-file", "absent/key", "m"}, {}, 1,
     "Impossible de lire le fichier de clé « absent/key » : le dossier absent n'existe pas"},
    {"messages file that is a FIFO", nullptr, [] { makeFifo("ff"); }, {"-k", "A", "--messages-file", "ff"}, {}, 1,
     "Impossible d'ouvrir le fichier ff : un tube nommé n'est pas un fichier ordinaire"},
    {"messages file that is a dangling link", nullptr, [] { makeLink("absent.txt", "messages.txt"); },
     {"-k", "A", "--messages-file", "messages.txt"}, {}, 1,
     "Impossible d'ouvrir le fichier messages.txt : le lien messages.txt mène à un fichier absent"},
    {"messages file through a dangling link to a directory", nullptr, [] { makeLink("absent", "sub"); },
     {"-k", "A", "--messages-file", "sub/messages.txt"}, {}, 1,
     "Impossible d'ouvrir le fichier sub/messages.txt : le lien sub mène à un dossier absent"},
    {"messages file in a file taken for a directory", nullptr, [] { writeBytes("plain", "x"); },
     {"-k", "A", "--messages-file", "plain/messages.txt"}, {}, 1,
     "Impossible d'ouvrir le fichier plain/messages.txt : plain n'est pas un dossier"},
    {"messages file that is missing", nullptr, [] {}, {"-k", "A", "--messages-file", "messages.txt"}, {}, 1,
     "Impossible d'ouvrir le fichier messages.txt : le fichier n'existe pas"},
    // Reading the process's own memory from its start fails at once: a read
    // failure names the file read, not standard input.
    {"messages file whose reading fails", nullptr, [] {}, {"-k", "A", "--messages-file", "/proc/self/mem"}, {}, 1,
     "Impossible de lire le fichier /proc/self/mem : erreur d'entrée-sortie du support"},
    {"key file whose reading fails", nullptr, [] {}, {"--key-file", "/proc/self/mem", "m"}, {}, 1,
     "Impossible de lire le fichier /proc/self/mem : erreur d'entrée-sortie du support"},
    {"verify of a listing whose reading fails", nullptr, [] {}, {"--verify", "/proc/self/mem"}, {}, 1,
     "Impossible de lire le fichier /proc/self/mem : erreur d'entrée-sortie du support"},
    {"program that is a FIFO", nullptr,
     [] {
         // A readable CODE.DTA is in place, so the failure expected can only come from the FIFO
         // given as the program.
         writeBytes("CODE.DTA", listingA);
         makeFifo("ff");
     },
     {"--check-binary", "ff"}, {}, 1,
     "Impossible d'ouvrir le fichier ff : un tube nommé n'est pas un fichier ordinaire"},
    {"output to a FIFO", nullptr, [] { makeFifo("out"); }, {"-k", "A", "-o", "out", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier out : un tube nommé n'est pas un fichier ordinaire"},
    {"output to a directory", nullptr, [] { QDir().mkdir("out"); }, {"-k", "A", "-o", "out", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier out : c'est un dossier"},
    {"output to a name ending in a slash", nullptr, [] { QDir().mkdir("out"); }, {"-k", "A", "-o", "out/", "m"}, {},
     1, "Impossible d'enregistrer le fichier out/ : c'est un dossier"},
    {"output to /dev/null", nullptr, [] {}, {"-k", "A", "-o", "/dev/null", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier /dev/null : un périphérique n'est pas un fichier ordinaire"},
    {"output to a kernel file", nullptr, [] {}, {"-k", "A", "--output", "/proc/version", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier /proc/version : le fichier est en lecture seule"},
    {"output in a missing directory", nullptr, [] {}, {"-k", "A", "-o", "absent/CODE.DTA", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier absent/CODE.DTA : le dossier {dir}/absent n'existe pas"},
    {"output through a link to a missing directory", nullptr, [] { makeLink("absent/new.dta", "CODE.DTA"); },
     {"-k", "A", "m"}, {}, 1, "Impossible d'enregistrer le fichier CODE.DTA : le dossier {dir}/absent n'existe pas"},
    {"output in a file taken for a directory", nullptr, [] { writeBytes("plain", "x"); },
     {"-k", "A", "-o", "plain/CODE.DTA", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier plain/CODE.DTA : {dir}/plain n'est pas un dossier"},
    {"output to a loop of links", nullptr,
     [] {
         // The same loop as for reload, now met when saving to CODE.DTA, the name used when no -o
         // is given.
         makeLink("other", "CODE.DTA");
         makeLink("CODE.DTA", "other");
     },
     {"-k", "A", "m"}, {}, 1, "Impossible d'enregistrer le fichier CODE.DTA : trop de liens symboliques"},
    {"output to an empty name", nullptr, [] {}, {"-k", "A", "--output", "", "m"}, {}, 1,
     "Impossible d'enregistrer le fichier : aucun nom de fichier n'est donné"},
    {"reload of a listing over 1 MiB", nullptr, writeLargeListing, {"--reload"}, {}, 2,
     "Le fichier CODE.DTA dépasse 1048576 octets : ce n'est pas une liste de codes"},
    {"verify of a listing over 1 MiB", nullptr, writeLargeListing, {"--verify"}, {}, 2,
     "Le fichier CODE.DTA dépasse 1048576 octets : ce n'est pas une liste de codes"},
    {"reload to a full standard output", "making a full device node",
     [] {
         // The listing can be read, so the run gets as far as printing, where its write to the
         // full node fails.
         writeBytes("CODE.DTA", listingA);
         makeFullDevice();
     },
     {"--reload"}, "full", 1, "sortie standard : le disque est plein"},
    {"verify to a full standard output", "making a full device node",
     [] {
         writeBytes("CODE.DTA", listingA);
         makeFullDevice();
     },
     {"--verify"}, "full", 1, "sortie standard : le disque est plein"},
    {"help to a full standard output", "making a full device node", makeFullDevice, {"--help"}, "full", 1,
     "sortie standard : le disque est plein"},
    // Renaming over the shell's redirection would lose what else went there.
    {"output to the file standard output goes to", nullptr, [] { writeBytes("out.txt", "déjà là\n"); },
     {"-k", "A", "-o", "out.txt", "m"}, "out.txt", 2,
     "out.txt est le fichier où va la sortie standard : la liste ne peut pas le remplacer"},
    {"output to /dev/stdout redirected to a file", nullptr, [] { writeBytes("out.txt", "déjà là\n"); },
     {"-k", "A", "-o", "/dev/stdout", "m"}, "out.txt", 2,
     "/dev/stdout est le fichier où va la sortie standard : la liste ne peut pas le remplacer"},
    // The listing would replace what it is made from.
    {"output to the messages file", nullptr, [] { writeBytes("messages.txt", "un\ndeux\n"); },
     {"-k", "A", "--messages-file", "messages.txt", "-o", "messages.txt"}, {}, 2,
     "messages.txt est le fichier des messages : la liste ne peut pas le remplacer"},
    {"output to the key file through a link", nullptr,
     [] {
         writeBytes("key", "A\n");
         // out is a symbolic link to key, so only resolving the link shows that -o names the key
         // file; a failed ASSERT here leaves a fatal failure the test checks after prepare.
         ASSERT_TRUE(QFile::link("key", "out"));
     },
     {"--key-file", "key", "-o", "out", "m"}, {}, 2,
     "out est le fichier de la clé : la liste ne peut pas le remplacer"},
    {"check of standard input, which never ends", nullptr, [] { writeBytes("CODE.DTA", listingA); },
     {"--check-binary", "-"}, {}, 2, "--check-binary - : le programme se lit dans un fichier"},
    {"output to standard output", nullptr, [] {}, {"-k", "A", "-o", "-", "m"}, {}, 2,
     "--output - : la liste s'écrit dans un fichier, la sortie standard reçoit l'affichage"},
};

class CliFile : public testing::TestWithParam<CliFileCase>
{
};

TEST_P(CliFile, FailsAtOnceWithAFrenchMessageAndWritesNothing)
{
    const CliFileCase &c = GetParam();
    // requireRoot skips from inside itself only, so the test must still return on IsSkipped below.
    if (c.needsRootFor)
        requireRoot(c.needsRootFor);
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    c.prepare();
    // prepare may have skipped, as makeFullDevice does, or failed an assertion; the program is
    // then not run at all.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Taken after prepare, so the comparison at the end sees only what the run changed, down to
    // modes, owners, attributes and any temporary file left behind.
    const TreeState before = treeState(dir.path());

    const CliRun run = runCli(c.arguments, c.standardOutput);
    // An unfinished run was stopped by the guard, so the remaining expectations would only
    // describe a killed process.
    ASSERT_TRUE(run.finished) << "still running after " << GuardMilliseconds << " ms";
    EXPECT_EQ(run.status, c.status);
    // The whole of standard error: the program's name, the case's text with {dir} filled in, and
    // one line feed.
    EXPECT_EQ(run.err, "ombrelis-cli: " + QString(c.error).replace("{dir}", canonicalPath(dir.path())) + "\n");
    // Nothing on captured standard output; where it went to a file instead, that file's unchanged
    // content is checked through the tree below.
    EXPECT_EQ(run.out, "");
    // A failing run creates, removes and changes nothing in the work directory.
    EXPECT_EQ(treeState(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, CliFile, testing::ValuesIn(cliFileCases), NameFromWhat());

// A user saving in a directory that takes no new file from them (root's,
// mode 755): a file they may write is rewritten where it stands, keeping
// its inode, and so its hard links, mode and owner; anything else is
// refused, saying why.
struct ClosedDirectoryCase
{
    const char *what;
    QByteArray previous; // what closed/CODE.DTA holds, empty for no file
    // Mode given to the existing file; unused when previous is empty.
    mode_t mode;
    QString error; // empty when saved; "{dir}" as above
};

const ClosedDirectoryCase closedDirectoryCases[] = {
    {"longer file the user may write", QByteArray(4096, 'x'), 0666, {}},
    {"shorter file the user may write", "x", 0666, {}},
    {"file the user may not write", "x", 0644,
     "Impossible d'enregistrer le fichier closed/CODE.DTA : vous n'avez pas le droit d'écrire ce fichier"},
    {"no file", {}, 0, "Impossible d'enregistrer le fichier closed/CODE.DTA : le dossier {dir}/closed n'accepte pas de "
                       "nouveau fichier"},
};

class CliClosedDirectory : public testing::TestWithParam<ClosedDirectoryCase>
{
};

TEST_P(CliClosedDirectory, AWritableFileIsRewrittenInPlace)
{
    const ClosedDirectoryCase &c = GetParam();
    // The test runs as root, and the program as user and group 65534 with no supplementary groups,
    // who may not add entries to directories root owns with mode 755.
    const QString setpriv = requireSetpriv("running ombrelis-cli as another user");
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    // The work directory and closed get mode 755, so the other user can reach closed/CODE.DTA but
    // create nothing in either directory.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkdir("closed"));
    ASSERT_EQ(::chmod("closed", 0755), 0);
    if (!c.previous.isEmpty()) {
        writeBytes("closed/CODE.DTA", c.previous);
        ASSERT_EQ(::chmod("closed/CODE.DTA", c.mode), 0);
        // A second name for the same inode, outside closed: had the save replaced the file with a
        // new one, hard would still hold the old bytes.
        ASSERT_EQ(::link("closed/CODE.DTA", "hard"), 0);
    }
    // Starts from the state before the run; the saved cases then set both names' contents to the
    // listing, so mode, owner and everything else must stay as they were.
    TreeState expected = treeState(dir.path());
    // Read only in the saved cases, where the file exists; in the no-file case stat fails and
    // before stays zeroed.
    struct stat before{};
    ::stat("closed/CODE.DTA", &before);

    const ProcessRun run = runProcess(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", OMBRELIS_CLI, "-k",
                                                "A", "-o", "closed/CODE.DTA", "m"});

    if (c.error.isEmpty()) {
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        expected["closed/CODE.DTA"].data = listingA;
        expected["hard"].data = listingA;
        struct stat after{};
        ASSERT_EQ(::stat("closed/CODE.DTA", &after), 0);
        // Same inode: the file was written where it stands, not swapped for a new one.
        EXPECT_EQ(after.st_ino, before.st_ino);
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ombrelis-cli: " + QString(c.error).replace("{dir}", canonicalPath(dir.path())) + "\n");
    }
    EXPECT_EQ(treeState(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, CliClosedDirectory, testing::ValuesIn(closedDirectoryCases), NameFromWhat());

// Whether a process waits, in /proc/locks, for a lock on the file numbered
// inode ("1: -> FLOCK ADVISORY WRITE pid major:minor:inode start end").
bool someoneWaitsToLock(ino_t inode)
{
    QFile locks("/proc/locks");
    // Without /proc/locks no waiter is ever seen, and the waiting loop in the test then lasts
    // until the save ends.
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // The leading colon keeps inode 1234 from matching a field such as 08:01:51234.
    const QByteArray suffix = ':' + QByteArray::number(quint64(inode));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // After simplified, a waiter's line splits into 1:, ->, FLOCK, ADVISORY, WRITE, pid,
        // device and inode, start and end, so the inode is in field 6; a held lock has no -> in
        // second place.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 6 && fields[1] == "->" && fields[6].endsWith(suffix))
            return true;
    }
    return false;
}

// Two saves rewriting one file in place at once left parts of both, or a
// tail of zeros, each saying it succeeded: one now waits for the other,
// here a lock held as another save would hold it.
TEST(CliClosedDirectory, ARewriteInPlaceWaitsForAnotherOne)
{
    const QString setpriv = requireSetpriv("running ombrelis-cli as another user");
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkdir("closed"));
    ASSERT_EQ(::chmod("closed", 0755), 0);
    // 64 bytes, more than the listing's 60, so a save that did not cut the file would leave a tail
    // of x that the last check sees.
    const QByteArray previous(64, 'x');
    writeBytes("closed/CODE.DTA", previous);
    ASSERT_EQ(::chmod("closed/CODE.DTA", 0666), 0);
    struct stat file{};
    ASSERT_EQ(::stat("closed/CODE.DTA", &file), 0);
    // Opened read-only by root, since flock needs no write access; the exclusive lock plays the
    // part of another save holding the file.
    const int held = ::open("closed/CODE.DTA", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Written by the saving thread and polled here, hence atomic; run itself is read only after
    // join.
    std::atomic<bool> finished = false;
    ProcessRun run;
    std::thread save([&] {
        run = runProcess(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", OMBRELIS_CLI, "-k", "A", "-o",
                                   "closed/CODE.DTA", "m"});
        finished = true;
    });
    // Spins until the save is seen blocked on this file's lock, or has ended without ever
    // blocking.
    while (!finished && !someoneWaitsToLock(file.st_ino))
        std::this_thread::yield();
    // If the save ended first, it never waited, which the expectation below reports.
    const bool waited = !finished;
    // Read while the lock is still held: the blocked save must not have written anything yet.
    const QByteArray whileHeld = readBytes("closed/CODE.DTA");
    ::close(held);
    save.join();

    EXPECT_TRUE(waited) << "the save did not wait for the lock";
    EXPECT_EQ(whileHeld, previous);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readBytes("closed/CODE.DTA"), listingA);
}

// A process without a terminal, as in a build, opening /dev/tty: the
// system has no device behind the name.
TEST(CliStandardStreams, AKeyFileOnTheTerminalOfAProcessWithoutOneIsRefusedInWords)
{
    const QString setsid = QStandardPaths::findExecutable("setsid");
    if (setsid.isEmpty())
        GTEST_SKIP() << "setsid (util-linux) is not installed";
    TemporaryWorkDir dir;
    ProcessOptions options;
    options.guardMilliseconds = GuardMilliseconds;
    // setsid starts the program in a new session with no controlling terminal, and --wait makes it
    // exit with the program's status, so run.status is the program's own.
    const ProcessRun run = runProcess(setsid, {"--wait", OMBRELIS_CLI, "--key-file", "/dev/tty", "m"}, options);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ombrelis-cli: Impossible de lire le fichier de clé « /dev/tty » : aucun périphérique ne répond\n");
}

struct KeyFileCase
{
    const char *what;
    QByteArray bytes;
};

class CliKeyFile : public testing::TestWithParam<KeyFileCase>
{
};

TEST_P(CliKeyFile, TheKeyIsTheFirstLineWithoutItsEnd)
{
    TemporaryWorkDir dir;
    // In each case the first line is A, whatever ends it, and the later line B must be ignored.
    writeBytes("key", GetParam().bytes);
    const CliRun run = runCli({"--key-file", "key", "m"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Key A and message m give listingA, so a key read with its line end or from the wrong line
    // would change these bytes.
    EXPECT_EQ(readBytes("CODE.DTA"), listingA);
}

INSTANTIATE_TEST_SUITE_P(Files, CliKeyFile,
                         testing::Values(KeyFileCase{"carriage return alone", "A\rB\r"},
                                         KeyFileCase{"carriage return and line feed", "A\r\nB\r\n"},
                                         KeyFileCase{"line feed", "A\nB\n"}, KeyFileCase{"no line end", "A"}),
                         NameFromWhat());

// Read through standard input, the key or the messages are still in a file
// the listing must not replace.
TEST(CliStandardStreams, TheFileStandardInputComesFromIsNotReplaced)
{
    TemporaryWorkDir dir;
    writeBytes("key.txt", "A\n");
    writeBytes("messages.txt", "un\ndeux\n");
    ProcessOptions fromFile;
    fromFile.standardInputFile = "key.txt";
    // Standard input comes from key.txt, so -o key.txt names the very file the key is read from
    // through -.
    CliRun run = ::runCli({"--key-file", "-", "-o", "key.txt", "m"}, fromFile);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: key.txt est le fichier de la clé : la liste ne peut pas le remplacer\n");
    fromFile.standardInputFile = "messages.txt";
    // The same rule for messages read from standard input; fromFile is reused with only its input
    // file changed.
    run = ::runCli({"-k", "A", "--messages-file", "-", "-o", "messages.txt"}, fromFile);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: messages.txt est le fichier des messages : la liste ne peut pas le remplacer\n");
    EXPECT_EQ(readBytes("key.txt"), "A\n");
    EXPECT_EQ(readBytes("messages.txt"), "un\ndeux\n");
}

TEST(CliStandardStreams, TheFileStandardErrorGoesToIsNotReplaced)
{
    TemporaryWorkDir dir;
    ProcessOptions toFile;
    toFile.standardErrorFile = "err.txt";
    // Standard error goes to err.txt, so the refusal itself is written there; finding exactly that
    // line shows no listing replaced the file.
    const CliRun run = ::runCli({"-k", "A", "-o", "err.txt", "m"}, toFile);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readBytes("err.txt"),
              "ombrelis-cli: err.txt est le fichier où va la sortie d'erreur : la liste ne peut pas le remplacer\n");
}

// "-" is standard input wherever a listing is read.
TEST(CliStandardStreams, AListingIsReadFromStandardInputAsDash)
{
    TemporaryWorkDir dir;
    // The program searched by --check-binary; the listing's only message is under the 4-byte
    // minimum named in the expected output, so it is reported too short rather than searched for.
    writeBytes("prog.bin", "rien ici");
    // With --verify, --reload and --check-binary, both a bare - and -o - name the listing to read,
    // unlike a save, where -o - is refused in the table; reload prints the listing with its
    // carriage returns dropped and one more line feed.
    const std::pair<QStringList, QString> runs[] = {
        {{"--verify", "-"}, "Message 1 : conforme\n1 message(s) conforme(s) sur 1.\n"},
        {{"--verify", "-o", "-"}, "Message 1 : conforme\n1 message(s) conforme(s) sur 1.\n"},
        {{"--reload", "-o", "-"}, QString::fromLatin1(listingA).remove(u'\r') + u'\n'},
        {{"--check-binary", "prog.bin", "-o", "-"},
         "Message 1 : trop court pour être cherché (moins de 4 octets)\n"
         "Aucun message en clair dans prog.bin (1 trop court(s) pour être cherché(s)).\n"},
        {{"--check-binary", "prog.bin", "-"},
         "Message 1 : trop court pour être cherché (moins de 4 octets)\n"
         "Aucun message en clair dans prog.bin (1 trop court(s) pour être cherché(s)).\n"},
    };
    for (const auto &[arguments, out] : runs) {
        ProcessOptions options;
        // Fresh options for each run, with listingA fed on standard input.
        options.input = listingA;
        const CliRun run = ::runCli(arguments, options);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, out) << arguments.join(' ').toStdString();
    }
    // No file called - was made in place of reading standard input.
    EXPECT_FALSE(QFile::exists("-"));
}

// Each process prints the listing it saved, never one another process saved
// in between into the same file.
TEST(CliConcurrentSaves, EachProcessPrintsItsOwnListing)
{
    constexpr int Processes = 4;
    constexpr int SavesEach = 20;
    TemporaryWorkDir dir;
    QStringList keys;
    QStringList alone;
    QList<QByteArray> listings;
    // Each key first saves alone: what it prints and the listing it leaves are the references for
    // the concurrent runs.
    for (int p = 0; p < Processes; ++p) {
        keys << QStringLiteral("Cle%1").arg(p);
        const CliRun run = runCli({"-k", keys.last(), "même message"});
        ASSERT_TRUE(run.finished && run.status == 0) << run.err.toStdString();
        alone << run.out;
        listings << readBytes("CODE.DTA");
    }

    // One list per lane, touched only by its own thread, so no lock is needed.
    std::vector<QStringList> printed(Processes);
    std::vector<std::thread> lanes;
    for (int p = 0; p < Processes; ++p) {
        lanes.emplace_back([&, p] {
            for (int save = 0; save < SavesEach; ++save) {
                const CliRun run = runCli({"-k", keys[p], "même message"});
                // A failed run is kept with its error text, so it counts against the total and
                // shows in the failure message.
                printed[p] << (run.finished && run.status == 0 ? run.out : "failed: " + run.err);
            }
        });
    }
    for (std::thread &lane : lanes)
        lane.join();

    for (int p = 0; p < Processes; ++p) {
        EXPECT_EQ(printed[p].count(alone[p]), SavesEach) << "key " << keys[p].toStdString() << ", printed:\n"
                                                          << printed[p].join("\n").toStdString();
    }
    // The file left at the end must be one whole listing from the first loop, not a mix of two.
    EXPECT_TRUE(listings.contains(readBytes("CODE.DTA")));
    // Only CODE.DTA remains: no temporary file from any of the 80 saves.
    EXPECT_EQ(treeState(dir.path()).size(), 1u) << "a temporary file is left";
}

} // namespace
