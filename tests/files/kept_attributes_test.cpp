// What a save keeps of the file it replaces: its mode, owner and group, its
// extended attributes and its ACL, whoever saves it; and a file whose owner
// or group the saver may not give back is not replaced at all.
#include "files/atomic_save.h"
#include "files/file_kinds.h"
#include "files/traced_save.h"
#include "support/failure_of.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using ::PrintTo;

const QByteArray listing("CONST\r\n   cle = 'B';\r\n");

void regularFile(const QString &name, mode_t mode)
{
    writeBytes(name, "previous\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0);
}

// A file that a colleague (ThirdUser) may write through its ACL, with an
// attribute of the user's.
void sharedThroughAcl(const QString &name, mode_t mode)
{
    regularFile(name, mode);
    setAttribute(name, "user.origin", "ombrelis");
    addToAcl(name, "u:4343:rw");
}

struct KeptCase
{
    const char *what;
    const char *rootFor; // why the case needs root, or nullptr
    std::function<void()> prepare; // makes CODE.DTA, or dir/CODE.DTA when inDirectory
    bool inDirectory = false;
};

const KeptCase keptCases[] = {
    {"own file with an attribute and an ACL", nullptr, [] { sharedThroughAcl("CODE.DTA", 0640); }},
    {"file of another user with an attribute, an ACL and a trusted attribute", "giving a file to another user",
     [] {
         sharedThroughAcl("CODE.DTA", 0644);
         setAttribute("CODE.DTA", "trusted.ombrelis", "root's");
         changeOwner("CODE.DTA", OtherUser, ThirdUser);
     }},
    {"file of another user with its set-id bits", "giving a file to another user",
     [] {
         regularFile("CODE.DTA", 0755);
         changeOwner("CODE.DTA", OtherUser, ThirdUser);
         ASSERT_EQ(::chmod("CODE.DTA", 06755), 0);
     }},
    {"file without an ACL in a directory with a default ACL", nullptr,
     [] {
         ASSERT_TRUE(QDir().mkdir("dir"));
         regularFile("dir/CODE.DTA", 0644);
         addToAcl("dir", "d:u:4242:rw");
     },
     true},
    {"file with an ACL in a directory with another default ACL", nullptr,
     [] {
         ASSERT_TRUE(QDir().mkdir("dir"));
         sharedThroughAcl("dir/CODE.DTA", 0600);
         addToAcl("dir", "d:u:4242:rw");
     },
     true},
};

class KeptAttributes : public testing::TestWithParam<KeptCase>
{
};

TEST_P(KeptAttributes, TheNewFileHasThemAll)
{
    if (GetParam().rootFor)
        requireRoot(GetParam().rootFor);
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    GetParam().prepare();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString path = GetParam().inDirectory ? "dir/CODE.DTA" : "CODE.DTA";
    TreeState expected = treeState(dir.path());

    EXPECT_EQ(failureOf([&] { ombrelis::saveAtomically(listing, path); }), "(no error)");

    expected[path].data = listing;
    EXPECT_EQ(treeState(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptAttributes, testing::ValuesIn(keptCases), NameFromWhat());

// A user saving a file in team/, a directory where anyone may write, whose
// owner or group is not theirs to give.
struct SaverCase
{
    const char *what;
    QString groups; // the saver's groups besides their own, for setpriv
    std::function<void()> prepare; // makes team/CODE.DTA
    bool kept;
};

const QString notKept("ombrelis-cli: team/CODE.DTA n'est pas remplacé : son propriétaire et son groupe ne peuvent "
                      "lui être gardés : l'accès est refusé\n");

const SaverCase saverCases[] = {
    {"file of another user the saver may write", "",
     [] {
         regularFile("team/CODE.DTA", 0666);
         changeOwner("team/CODE.DTA", ThirdUser, ThirdUser);
     },
     false},
    {"file of another user the saver may write through its ACL", "",
     [] {
         regularFile("team/CODE.DTA", 0644);
         addToAcl("team/CODE.DTA", "u:4242:rw");
         changeOwner("team/CODE.DTA", ThirdUser, ThirdUser);
     },
     false},
    {"own file in a group the saver is not in", "",
     [] {
         regularFile("team/CODE.DTA", 0664);
         changeOwner("team/CODE.DTA", OtherUser, ThirdUser);
     },
     false},
    {"own file in one of the saver's groups, with an ACL", "4343",
     [] {
         sharedThroughAcl("team/CODE.DTA", 0664);
         changeOwner("team/CODE.DTA", OtherUser, ThirdUser);
     },
     true},
};

class SavedByAUser : public testing::TestWithParam<SaverCase>
{
};

TEST_P(SavedByAUser, ReplacesOnlyAFileWhoseOwnerAndGroupItGivesBack)
{
    const QString setpriv = requireSetpriv("running a save as another user");
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkdir("team"));
    ASSERT_EQ(::chmod("team", 0777), 0);
    GetParam().prepare();
    if (IsSkipped() || HasFatalFailure())
        return;
    TreeState expected = treeState(dir.path());

    const QString groups = GetParam().groups.isEmpty() ? "--clear-groups" : "--groups=" + GetParam().groups;
    const ProcessRun run = runProcess(setpriv, {"--reuid=4242", "--regid=4242", groups, OMBRELIS_CLI, "-k", "A", "m",
                                                "-o", "team/CODE.DTA"});

    if (GetParam().kept) {
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        expected["team/CODE.DTA"].data = listingOfA;
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, notKept);
    }
    EXPECT_EQ(treeState(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SavedByAUser, testing::ValuesIn(saverCases), NameFromWhat());

} // namespace
