// ombrelis-cli saving while strace holds it after one of its calls, or makes
// one fail: a link planted while the save waits is not followed, a save held
// or killed anywhere leaves the old file or the new one with the old
// attributes, concurrent saves keep them too, a copy killed before its rename
// is removed by the next save, an exchange that cannot be undone removes
// nothing, and a failure after the rename says that the new file is in
// place.
#include "files/file_kinds.h"
#include "files/held_save.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using ::PrintTo;

constexpr int GuardMilliseconds = 30000;

// The copy just synced, before it replaces the listing; the listing's name
// just looked at, right before the rename.
const QRegularExpression copySynced(QStringLiteral("^\\d+ +fsync\\("));
const QRegularExpression lookedAt(QStringLiteral("newfstatat\\(\\d+, \"CODE\\.DTA\""));

// The temporary copies beside name: every entry but name itself.
QStringList copiesBeside(const QString &directory, const QString &name)
{
    QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(name);
    return entries;
}

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// While the save waits after its check, another user swaps the listing for
// a link to a file of their choosing: the rename replaces the link itself.
TEST(InterruptedSave, ALinkPlantedWhileTheSaveWaitsIsNotFollowed)
{
    requireRoot("giving a link to another user");
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("victim", "victim's own\n");
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 01777), 0);
    writeBytes("shared/CODE.DTA", "previous\r\n");

    HeldSave save("shared/CODE.DTA", "faccessat2");
    ASSERT_TRUE(save.holdAfter(QRegularExpression("faccessat2\\(")));
    ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
    makeLink("../victim", "shared/CODE.DTA", OtherUser);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(readBytes("victim"), "victim's own\n");
    if (save.status() == 0) {
        EXPECT_EQ(readBytes("shared/CODE.DTA"), listingOfA);
    }
    EXPECT_EQ(copiesBeside("shared", "CODE.DTA"), QStringList());
}

// A link is checked and read through the very entry opened: another user
// who swaps in a link of theirs once it is opened gains nothing.
TEST(InterruptedSave, ALinkSwappedAfterItWasOpenedIsNotFollowed)
{
    requireRoot("giving a link to another user");
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("mine", "previous\r\n");
    writeBytes("victim", "victim's own\n");
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 0777), 0);
    makeLink("../mine", "shared/CODE.DTA");
    makeLink("../victim", "shared/theirs", OtherUser);

    HeldSave save("shared/CODE.DTA", "openat");
    ASSERT_TRUE(save.holdAfter(QRegularExpression("openat\\(\\d+, \"CODE\\.DTA\", .*O_PATH")));
    ASSERT_EQ(::renameat2(AT_FDCWD, "shared/CODE.DTA", AT_FDCWD, "shared/theirs", RENAME_EXCHANGE), 0);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(readBytes("victim"), "victim's own\n");
    EXPECT_EQ(save.status(), 0) << save.error().toStdString();
    EXPECT_EQ(readBytes("mine"), listingOfA);
}

// What stands at the name when the copy takes its place must be what was
// checked: a file another user created meanwhile in a sticky directory, or
// a FIFO put in the listing's place, is left where it is and refused. With
// renameat2's flags, even one put there just after the name was last looked
// at; without them (EINVAL, as on NFS), one put there before that look.
TEST(InterruptedSave, AnEntryPutInTheTargetsPlaceAfterTheCheckIsNotReplaced)
{
    requireRoot("giving a file to another user");
    requireStrace();
    if (IsSkipped())
        return;
    for (const bool withoutFlags : {false, true}) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(fifo ? "a FIFO instead of the listing" : "another user's file where there was none");
            SCOPED_TRACE(withoutFlags ? "without renameat2's flags" : "with renameat2's flags");
            TemporaryWorkDir dir;
            ASSERT_TRUE(QDir().mkdir("shared"));
            ASSERT_EQ(::chmod("shared", 01777), 0);
            if (fifo)
                writeBytes("shared/CODE.DTA", "previous\r\n");

            HeldSave save("shared/CODE.DTA", withoutFlags ? "fsync" : "newfstatat",
                          withoutFlags ? QStringList{"renameat2:error=EINVAL"} : QStringList());
            ASSERT_TRUE(save.holdAfter(withoutFlags ? copySynced : lookedAt));
            if (fifo) {
                ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
                makeFifo("shared/CODE.DTA");
            } else {
                writeBytes("shared/CODE.DTA", "theirs\n");
                changeOwner("shared/CODE.DTA", OtherUser, ThirdUser);
            }
            ASSERT_TRUE(save.finish());

            EXPECT_EQ(save.status(), 1);
            EXPECT_EQ(save.error(), fifo ? QString("ombrelis-cli: Impossible d'enregistrer le fichier shared/CODE.DTA : un "
                                                   "tube nommé n'est pas un fichier ordinaire\n")
                                         : "ombrelis-cli: Impossible d'enregistrer le fichier shared/CODE.DTA : le "
                                           "fichier appartient à un autre utilisateur, dans le dossier partagé "
                                               + QFileInfo(dir.path()).canonicalFilePath() + "/shared\n");
            const TreeState tree = treeState("shared");
            ASSERT_EQ(tree.size(), 1u) << "a copy is left";
            EXPECT_EQ(tree.begin()->second.kind, fifo ? 'p' : '-');
            if (!fifo) {
                EXPECT_EQ(tree.begin()->second.data, "theirs\n");
            }
        }
    }
}

// Without renameat2's flags the save still replaces the listing, keeping
// what it was.
TEST(InterruptedSave, WithoutRenameFlagsTheListingIsReplacedAndKeepsItsAttributes)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0640), 0);
    setAttribute("CODE.DTA", "user.origin", "ombrelis");
    if (IsSkipped() || HasFatalFailure())
        return;
    TreeState expected = treeState(dir.path());

    HeldSave save("CODE.DTA", "", {"renameat2:error=EINVAL"});
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(save.status(), 0) << save.error().toStdString();
    expected["CODE.DTA"].data = listingOfA;
    EXPECT_EQ(treeState(dir.path()), expected);
}

// The copy is readable by its owner alone while it is written, and has the
// listing's mode once it waits to replace it. Killed there, a save leaves
// it; the next save removes it, and keeps the copy of a save that is still
// running.
TEST(InterruptedSave, ACopyIsPrivateWhileWrittenAndOneLeftByAKilledSaveIsRemovedByTheNextSave)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);

    HeldSave save("CODE.DTA", "write,fsync");
    ASSERT_TRUE(save.holdAfter(QRegularExpression("write\\(\\d+, \"CONST")));
    const QStringList copies = copiesBeside(dir.path(), "CODE.DTA");
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    const QString copy = copies.value(0);
    ASSERT_TRUE(copy.startsWith(".CODE.DTA.ombrelis-")) << copy.toStdString();
    EXPECT_EQ(treeState(dir.path())[copy].mode, 0600u);
    ASSERT_TRUE(save.holdAfter(copySynced));
    EXPECT_EQ(treeState(dir.path())[copy].mode, 0644u);
    EXPECT_EQ(readBytes(copy), listingOfA);

    save.kill();
    save.finish();
    EXPECT_EQ(readBytes("CODE.DTA"), "previous\r\n");
    ASSERT_TRUE(QFile::exists(copy));

    // Other saves of the same name, still running: this very process, and
    // one of another PID namespace, whose number means nothing here but
    // which holds its copy's lock.
    const QString running = QStringLiteral(".CODE.DTA.ombrelis-%1-abcdef").arg(::getpid());
    const QString elsewhere = QStringLiteral(".CODE.DTA.ombrelis-%1-mnopqr").arg(deadProcess());
    const QString gone = QStringLiteral(".CODE.DTA.ombrelis-%1-ghijkl").arg(deadProcess());
    writeBytes(running, "running");
    writeBytes(elsewhere, "elsewhere");
    writeBytes(gone, "gone");
    // Named for an exchange by a writer now gone: the copy itself, whose
    // inode its name gives, goes; a file the exchange left under the name
    // stays.
    const pid_t exchanging = deadProcess();
    writeBytes("exchanged", "exchanged");
    const QString exchangedCopy =
        QStringLiteral(".CODE.DTA.ombrelis-%1-stuvwx.%2.0").arg(exchanging).arg(quint64(inodeOf("exchanged")), 0, 16);
    ASSERT_TRUE(QFile::rename("exchanged", exchangedCopy));
    const QString leftByTheExchange = QStringLiteral(".CODE.DTA.ombrelis-%1-yzabcd.1.2").arg(exchanging);
    writeBytes(leftByTheExchange, "another's");
    writeBytes(".CODE.DTA.other", "not ours");
    QFile locked(elsewhere);
    ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(locked.handle(), LOCK_EX), 0);
    const ProcessRun next = runCli({"-k", "A", "m"});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
    QStringList left = copiesBeside(dir.path(), "CODE.DTA");
    left.sort();
    QStringList kept{running, elsewhere, leftByTheExchange, ".CODE.DTA.other"};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// The directory's sync fails once the new listing has replaced the old one:
// the failure says that it is in place.
TEST(InterruptedSave, AFailureAfterTheRenameSaysTheNewFileIsInPlace)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    HeldSave save("CODE.DTA", "", {"fsync:error=EIO:when=2"});
    ASSERT_TRUE(save.finish());
    EXPECT_EQ(save.status(), 1);
    EXPECT_EQ(save.error(), "ombrelis-cli: CODE.DTA est remplacé, mais son enregistrement sur le disque n'est pas "
                            "confirmé : erreur d'entrée-sortie du support\n");
    EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
}

// Another file, private where the listing was not, took the listing's place
// just after the save last looked at it, and putting it back after the
// exchange fails: it keeps the copy's name, which the failure gives, and
// nothing is removed.
TEST(InterruptedSave, AnExchangeThatCannotBeUndoneRemovesNothingAndSaysWhereTheFileIs)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");

    // The copy named for the exchange, the exchange, then its undoing.
    HeldSave save("CODE.DTA", "newfstatat", {"renameat2:error=EIO:when=3"});
    ASSERT_TRUE(save.holdAfter(lookedAt));
    ASSERT_TRUE(QFile::remove("CODE.DTA"));
    writeBytes("CODE.DTA", "another\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0600), 0);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(save.status(), 1);
    const QRegularExpressionMatch failure =
        QRegularExpression("^ombrelis-cli: CODE\\.DTA a changé pendant l'enregistrement, et le fichier venu à sa "
                           "place n'a pu y être remis : il porte le nom "
                           "(\\.CODE\\.DTA\\.ombrelis-[0-9]+-\\w{6}\\.[0-9a-f]+\\.[0-9a-f]+) : erreur d'entrée-sortie "
                           "du support\n$")
            .match(save.error());
    ASSERT_TRUE(failure.hasMatch()) << save.error().toStdString();
    const TreeState tree = treeState(dir.path());
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree.at(failure.captured(1)).data, "another\r\n");
    EXPECT_EQ(tree.at("CODE.DTA").data, listingOfA);

    // The next save, its writer gone, takes it for no copy of its own.
    const ProcessRun next = runCli({"-k", "A", "m"});
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(treeState(dir.path()), tree);
}

// The owner makes the listing private and changes its attributes while a
// save waits to replace it: the new listing has what the file has then.
TEST(InterruptedSave, AttributesChangedWhileTheSaveWaitsAreTheOnesKept)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);
    setAttribute("CODE.DTA", "user.origin", "ombrelis");
    if (IsSkipped() || HasFatalFailure())
        return;

    HeldSave save("CODE.DTA", "fsync");
    ASSERT_TRUE(save.holdAfter(copySynced));
    ASSERT_EQ(::chmod("CODE.DTA", 0600), 0);
    ASSERT_EQ(::removexattr("CODE.DTA", "user.origin"), 0);
    setAttribute("CODE.DTA", "user.late", "yes");
    FileState expected = treeState(dir.path()).at("CODE.DTA");
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(save.status(), 0) << save.error().toStdString();
    expected.data = listingOfA;
    const TreeState alone{{"CODE.DTA", expected}};
    EXPECT_EQ(treeState(dir.path()), alone);
}

// A private file put in the listing's place after the save's last look,
// then another over the copy once exchanged: the first is not put back over
// the second, but left under the copy's name, which the failure gives.
TEST(InterruptedSave, AFileIsPutBackOnlyWhereTheCopyStillStands)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    writeBytes("first", "first\n");
    ASSERT_EQ(::chmod("first", 0600), 0);
    writeBytes("second", "second\n");

    HeldSave save("CODE.DTA", "newfstatat,renameat2");
    ASSERT_TRUE(save.holdAfter(lookedAt));
    ASSERT_EQ(::rename("first", "CODE.DTA"), 0);
    ASSERT_TRUE(save.holdAfter(QRegularExpression("RENAME_EXCHANGE\\) = 0")));
    ASSERT_EQ(::rename("second", "CODE.DTA"), 0);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(save.status(), 1);
    const QRegularExpressionMatch failure =
        QRegularExpression("^ombrelis-cli: CODE\\.DTA a changé pendant l'enregistrement, et le fichier venu à sa "
                           "place n'a pu y être remis : il porte le nom "
                           "(\\.CODE\\.DTA\\.ombrelis-[0-9]+-\\w{6}\\.[0-9a-f]+\\.[0-9a-f]+) : un autre fichier y "
                           "a pris la place de la copie\n$")
            .match(save.error());
    ASSERT_TRUE(failure.hasMatch()) << save.error().toStdString();
    const TreeState tree = treeState(dir.path());
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree.at("CODE.DTA").data, "second\n");
    EXPECT_EQ(tree.at(failure.captured(1)).data, "first\n");
}

// CODE.DTA of another user, with an attribute and an ACL, that root saves.
class ForeignListing : public testing::Test
{
protected:
    void SetUp() override
    {
        requireRoot("giving a file to another user");
        if (IsSkipped())
            return;
        m_dir = std::make_unique<TemporaryWorkDir>();
        writeBytes("CODE.DTA", "previous\r\n");
        ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);
        setAttribute("CODE.DTA", "user.origin", "ombrelis");
        addToAcl("CODE.DTA", "u:4343:rw");
        changeOwner("CODE.DTA", OtherUser, ThirdUser);
        if (!IsSkipped() && !HasFatalFailure())
            m_before = treeState(".").at("CODE.DTA");
    }

    // What CODE.DTA must be at any instant: the file as before, or the new
    // listing with the same attributes; and nothing beside it.
    void expectOldOrNew(bool alone = false) const
    {
        FileState now = treeState(".").at("CODE.DTA");
        if (now.data == listingOfA)
            now.data = m_before.data;
        EXPECT_EQ(now, m_before);
        if (alone) {
            EXPECT_EQ(copiesBeside(m_dir->path(), "CODE.DTA"), QStringList());
        }
    }

private:
    std::unique_ptr<TemporaryWorkDir> m_dir;
    FileState m_before;
};

// A save held between its check and its rename while another runs whole:
// the listing never shows another owner or mode, and the held save, finding
// another file than the one it checked, checks it again.
TEST_F(ForeignListing, ASaveHeldWhileAnotherRunsKeepsTheOwnerAndMode)
{
    requireStrace();
    if (IsSkipped())
        return;
    HeldSave held("CODE.DTA", "fsync");
    ASSERT_TRUE(held.holdAfter(copySynced));
    const ProcessRun other = runCli({"-k", "A", "m"});
    EXPECT_EQ(other.status, 0) << other.err.toStdString();
    expectOldOrNew();
    while (held.holdAfter(anyCall))
        expectOldOrNew();

    EXPECT_EQ(held.status(), 0) << held.error().toStdString();
    expectOldOrNew(true);
}

// Three saves running together, the second and the third each whole while
// the first waits: just after its last look, then just after its exchange.
// The first replaces the second's file, which has the attributes it gave
// its copy, and the third replaces the first's: each gets through, and
// nothing is left beside the listing.
TEST_F(ForeignListing, SavesRunningAcrossAnExchangeEachGetThrough)
{
    requireStrace();
    if (IsSkipped())
        return;
    HeldSave held("CODE.DTA", "newfstatat,renameat2");
    ASSERT_TRUE(held.holdAfter(lookedAt));
    const ProcessRun second = runCli({"-k", "A", "m"});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    ASSERT_TRUE(held.holdAfter(QRegularExpression("RENAME_EXCHANGE\\) = 0")));
    const ProcessRun third = runCli({"-k", "A", "m"});
    EXPECT_EQ(third.status, 0) << third.err.toStdString();
    ASSERT_TRUE(held.finish());

    EXPECT_EQ(held.status(), 0) << held.error().toStdString();
    expectOldOrNew(true);
}

// Killed after any of its calls from its copy's first write on, a save
// leaves the old file or the new one, with the old attributes; the next save
// removes what it left.
TEST_F(ForeignListing, AKillAnywhereLeavesTheOldFileOrTheNewOneWithTheOldAttributes)
{
    requireStrace();
    if (IsSkipped())
        return;
    // A look changes nothing: a kill after one is a kill after the call before.
    const QString calls = "write,fsetxattr,fremovexattr,fchown,fchmod,fsync,renameat2,unlinkat";
    bool killedBeforeTheEnd = true;
    for (int point = 1; killedBeforeTheEnd; ++point) {
        SCOPED_TRACE(point);
        HeldSave save("CODE.DTA", calls);
        ASSERT_TRUE(save.holdAfter(QRegularExpression("write\\(\\d+, \"CONST")));
        for (int call = 1; call < point && killedBeforeTheEnd; ++call)
            killedBeforeTheEnd = save.holdAfter(anyCall);
        SCOPED_TRACE(save.heldCall().toStdString());
        save.kill();
        save.finish();
        expectOldOrNew();

        const ProcessRun next = runCli({"-k", "A", "m"});
        EXPECT_EQ(next.status, 0) << next.err.toStdString();
        expectOldOrNew(true);
    }
}

// Twelve saves at once, round after round: each ends, and the listing keeps
// its owner, mode and attributes.
TEST_F(ForeignListing, ConcurrentSavesKeepTheOwnerAndMode)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> saves;
        for (int i = 0; i < 12; ++i) {
            saves.push_back(std::make_unique<QProcess>());
            saves.back()->start(OMBRELIS_CLI, {"-k", "A", "m"});
        }
        for (const auto &save : saves) {
            ASSERT_TRUE(save->waitForFinished(GuardMilliseconds));
            EXPECT_EQ(save->exitCode(), 0) << save->readAllStandardError().constData();
        }
        EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
        expectOldOrNew(true);
    }
}

} // namespace
