// A save stopped at each of its steps, in process: a link planted while the
// save waits is not followed, what stands in the file's place is looked at
// again before the rename, a save killed after any step leaves the old file
// or the new one with the old attributes, saves running together each get
// through, and a copy left by a killed save is removed by the next one. One
// run under strace checks the real system calls and their failures.
#include "files/atomic_save.h"
#include "files/file_kinds.h"
#include "files/stopped_save.h"
#include "files/traced_save.h"
#include "support/failure_of.h"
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
using ombrelis::SaveStep;

constexpr int GuardMilliseconds = 30000;
const QString NoError("(no error)");
const QByteArray listing("CONST\r\n   cle = 'B';\r\n");

// The steps of a save that may wait while its copy is beside the file.
const SaveStep stepsBeforeTheRename[] = {SaveStep::CopyWritten, SaveStep::AttributesGiven, SaveStep::CopyFlushed,
                                         SaveStep::TargetLookedAt};

// The temporary copies beside name: every entry but name itself.
QStringList copiesBeside(const QString &directory, const QString &name)
{
    QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(name);
    return entries;
}

pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// While the save waits, another user swaps the listing for a link to a file
// of their choosing: before the save's last look, the save finds the link
// and refuses it; after it, the rename replaces the link itself.
TEST(InterruptedSave, ALinkPlantedWhileTheSaveWaitsIsNotFollowed)
{
    requireRoot("giving a link to another user");
    if (IsSkipped())
        return;
    for (const SaveStep step : stepsBeforeTheRename) {
        SCOPED_TRACE(nameOf(step));
        TemporaryWorkDir dir;
        writeBytes("victim", "victim's own\n");
        ASSERT_TRUE(QDir().mkdir("shared"));
        ASSERT_EQ(::chmod("shared", 01777), 0);
        writeBytes("shared/CODE.DTA", "previous\r\n");

        StoppedSave save(listing, "shared/CODE.DTA");
        ASSERT_TRUE(save.holdAt(step));
        ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
        makeLink("../victim", "shared/CODE.DTA", OtherUser);
        const QString outcome = save.finish();

        EXPECT_EQ(readBytes("victim"), "victim's own\n");
        if (step == SaveStep::TargetLookedAt) {
            EXPECT_EQ(outcome, NoError);
            EXPECT_FALSE(QFileInfo("shared/CODE.DTA").isSymLink());
            EXPECT_EQ(readBytes("shared/CODE.DTA"), listing);
        } else {
            EXPECT_EQ(outcome, "Impossible d'enregistrer le fichier shared/CODE.DTA : le lien "
                                   + QFileInfo(dir.path()).canonicalFilePath()
                                   + "/shared/CODE.DTA appartient à un autre utilisateur : il n'est pas suivi");
        }
        EXPECT_EQ(copiesBeside("shared", "CODE.DTA"), QStringList());
    }
}

// A link is checked and read through the very entry opened: another user
// who swaps in a link of theirs once it is opened gains nothing.
TEST(InterruptedSave, ALinkSwappedAfterItWasOpenedIsNotFollowed)
{
    requireRoot("giving a link to another user");
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("mine", "previous\r\n");
    writeBytes("victim", "victim's own\n");
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 0777), 0);
    makeLink("../mine", "shared/CODE.DTA");
    makeLink("../victim", "shared/theirs", OtherUser);

    StoppedSave save(listing, "shared/CODE.DTA");
    ASSERT_TRUE(save.holdAt(SaveStep::LinkOpened));
    ASSERT_EQ(::renameat2(AT_FDCWD, "shared/CODE.DTA", AT_FDCWD, "shared/theirs", RENAME_EXCHANGE), 0);
    EXPECT_EQ(save.finish(), NoError);

    EXPECT_EQ(readBytes("victim"), "victim's own\n");
    EXPECT_EQ(readBytes("mine"), listing);
}

// What stands at the name when the copy takes its place must be what was
// found at first: a file another user created meanwhile in a sticky
// directory, even just after the save's last look (the rename takes only a
// free name), or a FIFO put in the listing's place before that look, is
// left where it is and refused.
TEST(InterruptedSave, AnEntryPutInTheTargetsPlaceIsNotReplaced)
{
    requireRoot("giving a file to another user");
    if (IsSkipped())
        return;
    struct Case
    {
        const char *what;
        bool fifo;
        SaveStep step;
    };
    const Case cases[] = {
        {"another user's file where there was none, before the last look", false, SaveStep::CopyFlushed},
        {"another user's file where there was none, after the last look", false, SaveStep::TargetLookedAt},
        {"a FIFO instead of the listing, before the last look", true, SaveStep::CopyFlushed},
        {"a FIFO instead of the listing, before its attributes are given", true, SaveStep::CopyWritten},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryWorkDir dir;
        ASSERT_TRUE(QDir().mkdir("shared"));
        ASSERT_EQ(::chmod("shared", 01777), 0);
        if (c.fifo)
            writeBytes("shared/CODE.DTA", "previous\r\n");

        StoppedSave save(listing, "shared/CODE.DTA");
        ASSERT_TRUE(save.holdAt(c.step));
        if (c.fifo) {
            ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
            makeFifo("shared/CODE.DTA");
        } else {
            writeBytes("shared/CODE.DTA", "theirs\n");
            changeOwner("shared/CODE.DTA", OtherUser, ThirdUser);
        }

        EXPECT_EQ(save.finish(), c.fifo ? QString("Impossible d'enregistrer le fichier shared/CODE.DTA : un tube nommé "
                                                  "n'est pas un fichier ordinaire")
                                        : "Impossible d'enregistrer le fichier shared/CODE.DTA : le fichier appartient "
                                          "à un autre utilisateur, dans le dossier partagé "
                                              + QFileInfo(dir.path()).canonicalFilePath() + "/shared");
        const TreeState tree = treeState("shared");
        ASSERT_EQ(tree.size(), 1u) << "a copy is left";
        EXPECT_EQ(tree.begin()->second.kind, c.fifo ? 'p' : '-');
        if (!c.fifo) {
            EXPECT_EQ(tree.begin()->second.data, "theirs\n");
        }
    }
}

// The copy is readable by its owner alone while it is written, and has the
// listing's mode once it waits to replace it. Killed there, a save leaves
// it; the next save removes it, and keeps the copy of a save that is still
// running and whatever is not a copy.
TEST(InterruptedSave, ACopyIsPrivateWhileWrittenAndOneLeftByAKilledSaveIsRemovedByTheNextSave)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);

    StoppedSave save(listing, "CODE.DTA");
    ASSERT_TRUE(save.holdAt(SaveStep::CopyWritten));
    const QStringList copies = copiesBeside(dir.path(), "CODE.DTA");
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    const QString copy = copies.value(0);
    EXPECT_TRUE(QRegularExpression("^\\.CODE\\.DTA\\.ombrelis-[0-9]+-\\w{6}$").match(copy).hasMatch())
        << copy.toStdString();
    EXPECT_EQ(treeState(dir.path())[copy].mode, 0600u);
    ASSERT_TRUE(save.holdAt(SaveStep::CopyFlushed));
    EXPECT_EQ(treeState(dir.path())[copy].mode, 0644u);
    EXPECT_EQ(readBytes(copy), listing);

    save.kill();
    EXPECT_EQ(readBytes("CODE.DTA"), "previous\r\n");
    ASSERT_TRUE(QFile::exists(copy));

    // Other saves of the same name, still running: this very process, and
    // one of another PID namespace, whose number means nothing here but
    // which holds its copy's lock.
    const QString running = QStringLiteral(".CODE.DTA.ombrelis-%1-abcdef").arg(::getpid());
    const QString elsewhere = QStringLiteral(".CODE.DTA.ombrelis-%1-mnopqr").arg(deadProcess());
    const QString gone = QStringLiteral(".CODE.DTA.ombrelis-%1-ghijkl").arg(deadProcess());
    const QString longer = QStringLiteral(".CODE.DTA.ombrelis-%1-ghijkl.1.2").arg(deadProcess());
    writeBytes(running, "running");
    writeBytes(elsewhere, "elsewhere");
    writeBytes(gone, "gone");
    writeBytes(longer, "not named as a copy");
    writeBytes(".CODE.DTA.other", "not ours");
    QFile locked(elsewhere);
    ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(locked.handle(), LOCK_EX), 0);
    EXPECT_EQ(failureOf([] { ombrelis::saveAtomically(listing, "CODE.DTA"); }), NoError);
    EXPECT_EQ(readBytes("CODE.DTA"), listing);
    QStringList left = copiesBeside(dir.path(), "CODE.DTA");
    left.sort();
    QStringList kept{running, elsewhere, longer, ".CODE.DTA.other"};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// The owner makes the listing private and changes its attributes while a
// save waits to replace it: the new listing has what the file has then.
TEST(InterruptedSave, AttributesChangedWhileTheSaveWaitsAreTheOnesKept)
{
    for (const SaveStep step : stepsBeforeTheRename) {
        if (step == SaveStep::TargetLookedAt)
            continue; // past the last look, the change may be lost: the instant the save gives up
        SCOPED_TRACE(nameOf(step));
        TemporaryWorkDir dir;
        writeBytes("CODE.DTA", "previous\r\n");
        ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);
        setAttribute("CODE.DTA", "user.origin", "ombrelis");
        if (IsSkipped() || HasFatalFailure())
            return;

        StoppedSave save(listing, "CODE.DTA");
        ASSERT_TRUE(save.holdAt(step));
        ASSERT_EQ(::chmod("CODE.DTA", 0600), 0);
        ASSERT_EQ(::removexattr("CODE.DTA", "user.origin"), 0);
        setAttribute("CODE.DTA", "user.late", "yes");
        FileState expected = treeState(dir.path()).at("CODE.DTA");
        EXPECT_EQ(save.finish(), NoError);

        expected.data = listing;
        const TreeState alone{{"CODE.DTA", expected}};
        EXPECT_EQ(treeState(dir.path()), alone);
    }
}

// The real system calls: the copy created beside the file, synced, renamed
// over it, then the directory synced; the directory's sync failing once the
// new listing is in place says so; and a file system without renameat2's
// flags (EINVAL, as NFS) still gets a new file.
TEST(InterruptedSave, TheSystemCallsWriteSyncRenameAndSyncTheDirectory)
{
    requireStrace();
    if (IsSkipped())
        return;
    const QString calls = "openat,fsync,rename,renameat,renameat2";
    {
        SCOPED_TRACE("a plain save");
        TemporaryWorkDir dir;
        writeBytes("CODE.DTA", "previous\r\n");
        const TracedSave save = tracedSave("CODE.DTA", calls);
        EXPECT_EQ(save.status, 0) << save.error.toStdString();
        EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
        const QRegularExpression created(
            "openat\\(\\d+, \"\\.CODE\\.DTA\\.ombrelis-[^\"]*\", [^)]*O_CREAT\\|O_EXCL[^)]*\\) = (\\d+)");
        const QRegularExpression renamed("rename(at2?)?\\(.*\"\\.CODE\\.DTA\\.ombrelis-[^\"]*\", .*\"CODE\\.DTA\".* = 0");
        qsizetype createdAt = -1;
        qsizetype renamedAt = -1;
        QString copyFd;
        QStringList syncs;
        for (qsizetype i = 0; i < save.calls.size(); ++i) {
            const QRegularExpressionMatch creation = created.match(save.calls[i]);
            if (creation.hasMatch()) {
                createdAt = i;
                copyFd = creation.captured(1);
            }
            if (renamed.match(save.calls[i]).hasMatch())
                renamedAt = i;
            if (save.calls[i].contains(QRegularExpression("fsync\\(\\d+\\) += 0")))
                syncs << (renamedAt < 0 ? "before" : "after");
        }
        ASSERT_GE(createdAt, 0) << save.calls.join('\n').toStdString();
        EXPECT_GT(renamedAt, createdAt) << save.calls.join('\n').toStdString();
        EXPECT_EQ(syncs, QStringList({"before", "after"})) << save.calls.join('\n').toStdString();
        EXPECT_TRUE(save.calls.filter(QRegularExpression("fsync\\(" + copyFd + "\\) += 0")).size() == 1)
            << save.calls.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("the directory's sync fails");
        TemporaryWorkDir dir;
        writeBytes("CODE.DTA", "previous\r\n");
        const TracedSave save = tracedSave("CODE.DTA", calls, {"fsync:error=EIO:when=2"});
        EXPECT_EQ(save.status, 1);
        EXPECT_EQ(save.error, "ombrelis-cli: CODE.DTA est remplacé, mais son enregistrement sur le disque n'est pas "
                              "confirmé : erreur d'entrée-sortie du support\n");
        EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
    }
    {
        SCOPED_TRACE("a new file without renameat2's flags");
        TemporaryWorkDir dir;
        const TracedSave save = tracedSave("CODE.DTA", calls, {"renameat2:error=EINVAL"});
        EXPECT_EQ(save.status, 0) << save.error.toStdString();
        EXPECT_EQ(save.calls.filter("EINVAL").size(), 1) << save.calls.join('\n').toStdString();
        EXPECT_EQ(readBytes("CODE.DTA"), listingOfA);
        EXPECT_EQ(copiesBeside(dir.path(), "CODE.DTA"), QStringList());
    }
}

// CODE.DTA of another user, with an attribute and an ACL, that root saves
// as ombrelis-cli -k A m does.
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

    static QString saveWhole() { return failureOf([] { ombrelis::saveAtomically(listingOfA, "CODE.DTA"); }); }

private:
    std::unique_ptr<TemporaryWorkDir> m_dir;
    FileState m_before;
};

// A save held at any step while another runs whole: the listing never shows
// another owner or mode, and the held save, finding another file than the
// one it found at first, looks again.
TEST_F(ForeignListing, ASaveHeldWhileAnotherRunsKeepsTheOwnerAndMode)
{
    for (const SaveStep step : {SaveStep::CopyWritten, SaveStep::AttributesGiven, SaveStep::CopyFlushed,
                                SaveStep::TargetLookedAt, SaveStep::Renamed, SaveStep::DirectoryFlushed}) {
        SCOPED_TRACE(nameOf(step));
        StoppedSave held(listingOfA, "CODE.DTA");
        ASSERT_TRUE(held.holdAt(step));
        EXPECT_EQ(saveWhole(), NoError);
        expectOldOrNew();
        while (held.holdAt())
            expectOldOrNew();
        EXPECT_EQ(held.finish(), NoError);
        expectOldOrNew(true);
    }
}

// Three saves running together, the second and the third each whole while
// the first waits: just after its last look, then just after its rename.
// Each gets through, and nothing is left beside the listing.
TEST_F(ForeignListing, SavesRunningAcrossTheRenameEachGetThrough)
{
    StoppedSave held(listingOfA, "CODE.DTA");
    ASSERT_TRUE(held.holdAt(SaveStep::TargetLookedAt));
    EXPECT_EQ(saveWhole(), NoError);
    ASSERT_TRUE(held.holdAt(SaveStep::Renamed));
    EXPECT_EQ(saveWhole(), NoError);
    EXPECT_EQ(held.finish(), NoError);
    expectOldOrNew(true);
}

// Saves stopped at their steps and let go one step at a time, in turn:
// whichever order their looks and renames take, each gets through.
TEST_F(ForeignListing, SavesSteppedInTurnEachGetThrough)
{
    constexpr int Saves = 4;
    std::vector<std::unique_ptr<StoppedSave>> saves;
    for (int i = 0; i < Saves; ++i) {
        saves.push_back(std::make_unique<StoppedSave>(listingOfA, "CODE.DTA"));
        ASSERT_TRUE(saves.back()->holdAt(SaveStep::CopyWritten));
    }
    for (bool running = true; running;) {
        running = false;
        for (const auto &save : saves) {
            running = save->holdAt() || running;
            expectOldOrNew();
        }
    }
    for (const auto &save : saves)
        EXPECT_EQ(save->finish(), NoError);
    expectOldOrNew(true);
}

// Killed after any of its steps, a save leaves the old file or the new one,
// with the old attributes; the next save removes what it left.
TEST_F(ForeignListing, AKillAfterAnyStepLeavesTheOldFileOrTheNewOneWithTheOldAttributes)
{
    bool killedBeforeTheEnd = true;
    for (int point = 1; killedBeforeTheEnd; ++point) {
        SCOPED_TRACE(point);
        StoppedSave save(listingOfA, "CODE.DTA");
        for (int step = 1; step <= point && killedBeforeTheEnd; ++step)
            killedBeforeTheEnd = save.holdAt();
        SCOPED_TRACE(killedBeforeTheEnd ? nameOf(save.heldAt()) : "the end");
        save.kill();
        expectOldOrNew();

        EXPECT_EQ(saveWhole(), NoError);
        expectOldOrNew(true);
    }
}

// Twelve ombrelis-cli at once, round after round, unstopped: each ends, and
// the listing keeps its owner, mode and attributes.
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
