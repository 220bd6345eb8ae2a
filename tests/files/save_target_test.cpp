// What a save may replace, for each file Ombrelis writes (the code listing
// and the settings file, both through saveAtomically, and a build's unit,
// through saveUnlessSame): every kind of target
// with the outcome expected and the tree left exactly as it should be.
#include "core/code_file.h"
#include "files/atomic_save.h"
#include "files/file_kinds.h"
#include "settings/ini_file.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

namespace {

using ::PrintTo;

const QByteArray previous("previous\r\n");

struct Writer
{
    const char *what;
    // Saves at path and returns the bytes saved.
    std::function<QByteArray(const QString &path)> save;
};

const Writer writers[] = {
    {"listing", [](const QString &path) { return ombrelis::writeListing(slotInput("A", {"ab"}), path); }},
    {"settings",
     [](const QString &path) {
         const IniFile settings = IniFile::fromText("[TCodeForm]\r\nFormVersion=1\r\n");
         settings.save(path);
         return settings.toText();
     }},
    // A build's unit, left as it is when it holds the bytes already: the
    // comparison must reach no file the save would not replace.
    {"unit left as it is", [](const QString &path) { ombrelis::saveUnlessSame(previous, path); return previous; }},
    {"unit changed",
     [](const QString &path) {
         const QByteArray changed("changed\r\n");
         ombrelis::saveUnlessSame(changed, path);
         return changed;
     }},
};

// Who can run a case: root alone can give files to other users and make
// device nodes, while root may write what others may not.
struct Runner
{
    enum { Anyone, Root, NotRoot } who;
    const char *why;
};

constexpr Runner anyone{Runner::Anyone, nullptr};

constexpr Runner root(const char *why)
{
    return {Runner::Root, why};
}

constexpr Runner notRoot(const char *why)
{
    return {Runner::NotRoot, why};
}

struct TargetCase
{
    const char *what;
    Runner runner;
    // Makes the files in the current directory; returns the path saved to.
    std::function<QString()> prepare;
    const char *written; // the file that takes the new bytes, or nullptr when refused
    const char *failure; // the French text of the refusal
};

QString regularFile(const QString &name, mode_t mode)
{
    writeBytes(name, previous);
    EXPECT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0);
    return name;
}

// shared/: a sticky world-writable directory, like /tmp, owned by owner.
void sharedDirectory(uid_t owner)
{
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 01777), 0);
    changeOwner("shared", owner, gid_t(-1));
}

// shared/CODE.DTA, owned by linkOwner in a shared directory of directoryOwner,
// leading to ../victim.
QString linkInSharedDirectory(uid_t directoryOwner, uid_t linkOwner)
{
    regularFile("victim", 0644);
    sharedDirectory(directoryOwner);
    makeLink("../victim", "shared/CODE.DTA", linkOwner);
    return "shared/CODE.DTA";
}

const char *const refused = "Accès au fichier refusé";

const TargetCase targetCases[] = {
    {"regular file", anyone, [] { return regularFile("CODE.DTA", 0644); }, "CODE.DTA", nullptr},
    {"new file", anyone, [] { return QString("CODE.DTA"); }, "CODE.DTA", nullptr},
    {"file of mode 640 keeps it", anyone, [] { return regularFile("CODE.DTA", 0640); }, "CODE.DTA", nullptr},
    {"file of mode 464 keeps it as root", root("writing a file without the owner's write permission"),
     [] { return regularFile("CODE.DTA", 0464); }, "CODE.DTA", nullptr},
    {"file of another user keeps its owner", root("replacing a file of another user"),
     [] {
         regularFile("CODE.DTA", 0640);
         changeOwner("CODE.DTA", OtherUser, ThirdUser);
         return QString("CODE.DTA");
     },
     "CODE.DTA", nullptr},
    {"file the user may not write", notRoot("root may write a file whose owner may not"),
     [] { return regularFile("CODE.DTA", 0464); }, nullptr, refused},
    {"read-only file", anyone, [] { return regularFile("CODE.DTA", 0444); }, nullptr, refused},
    {"own link to a regular file", anyone,
     [] {
         regularFile("target.dta", 0644);
         makeLink("target.dta", "CODE.DTA");
         return QString("CODE.DTA");
     },
     "target.dta", nullptr},
    {"chain of own links", anyone,
     [] {
         QDir().mkdir("sub");
         regularFile("target.dta", 0644);
         makeLink("../target.dta", "sub/link");
         makeLink("sub/link", "CODE.DTA");
         return QString("CODE.DTA");
     },
     "target.dta", nullptr},
    {"dangling own link", anyone,
     [] {
         makeLink("new.dta", "CODE.DTA");
         return QString("CODE.DTA");
     },
     "new.dta", nullptr},
    {"own link to a read-only file", anyone,
     [] {
         regularFile("target.dta", 0444);
         makeLink("target.dta", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] { return linkInSharedDirectory(::geteuid(), OtherUser); }, nullptr, refused},
    {"foreign link in another user's sticky world-writable directory", root("giving a link to another user"),
     [] { return linkInSharedDirectory(OtherUser, ThirdUser); }, nullptr, refused},
    {"dangling foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] {
         sharedDirectory(::geteuid());
         makeLink("../planted", "shared/CODE.DTA", OtherUser);
         return QString("shared/CODE.DTA");
     },
     nullptr, refused},
    {"own link to a foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] {
         linkInSharedDirectory(::geteuid(), OtherUser);
         makeLink("shared/CODE.DTA", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"link of the directory's owner in a sticky world-writable directory", root("giving a link to another user"),
     [] { return linkInSharedDirectory(OtherUser, OtherUser); }, "victim", nullptr},
    {"own link in another user's sticky world-writable directory", root("giving a directory to another user"),
     [] { return linkInSharedDirectory(OtherUser, ::geteuid()); }, "victim", nullptr},
    {"foreign link in a directory that is not sticky", root("giving a link to another user"),
     [] {
         regularFile("target.dta", 0644);
         makeLink("target.dta", "CODE.DTA", OtherUser);
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"foreign link as a directory in a group-writable directory", root("giving a link to another user"),
     [] {
         QDir().mkdir("secret");
         QDir().mkdir("team");
         EXPECT_EQ(::chmod("team", 0775), 0);
         makeLink("../secret", "team/out", OtherUser);
         return QString("team/out/CODE.DTA");
     },
     nullptr, refused},
    {"foreign link as a directory further up the path", root("giving a link to another user"),
     [] {
         QDir().mkpath("secret/deep");
         sharedDirectory(::geteuid());
         makeLink("../secret", "shared/out", OtherUser);
         return QString("shared/out/deep/CODE.DTA");
     },
     nullptr, refused},
    {"own link as a directory", anyone,
     [] {
         QDir().mkdir("real");
         makeLink("real", "out");
         return QString("out/CODE.DTA");
     },
     "real/CODE.DTA", nullptr},
    {"foreign file in a sticky world-writable directory", root("giving a file to another user"),
     [] {
         sharedDirectory(::geteuid());
         regularFile("shared/CODE.DTA", 0666);
         changeOwner("shared/CODE.DTA", OtherUser, ThirdUser);
         return QString("shared/CODE.DTA");
     },
     nullptr, refused},
    {"file of the directory's owner in a sticky world-writable directory", root("giving a file to another user"),
     [] {
         sharedDirectory(OtherUser);
         regularFile("shared/CODE.DTA", 0644);
         changeOwner("shared/CODE.DTA", OtherUser, ThirdUser);
         return QString("shared/CODE.DTA");
     },
     "shared/CODE.DTA", nullptr},
    {"own file in another user's sticky world-writable directory", root("giving a directory to another user"),
     [] {
         sharedDirectory(OtherUser);
         return regularFile("shared/CODE.DTA", 0600);
     },
     "shared/CODE.DTA", nullptr},
    {"directory", anyone,
     [] {
         QDir().mkdir("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"FIFO", anyone,
     [] {
         makeFifo("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"own link to a FIFO", anyone,
     [] {
         makeFifo("fifo");
         makeLink("fifo", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"socket", anyone,
     [] {
         makeSocket("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"character device", root("making a device node"),
     [] {
         makeDeviceNode("CODE.DTA", 'c', makedev(1, 3));
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"block device", root("making a device node"),
     [] {
         makeUnservedBlockDevice("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
    {"own link to a device node", root("making a device node"),
     [] {
         makeDeviceNode("node", 'c', makedev(1, 3));
         makeLink("node", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, refused},
};

// The umask each case runs under, and so the mode due to a file a save
// creates: known here rather than worked out as the code works it out.
constexpr mode_t CaseUmask = 027;
constexpr mode_t CreatedMode = 0640;

// The tree after a save that wrote bytes to written: a replaced file keeps
// its mode and owner, a created one has the usual ones.
TreeState afterSave(TreeState tree, const QString &written, const QByteArray &bytes)
{
    const auto existing = tree.find(written);
    FileState file = existing != tree.end() ? existing->second
                                            : FileState{'-', CreatedMode, ::geteuid(), ::getegid(), 0, {}, {}};
    file.data = bytes;
    tree[written] = file;
    return tree;
}

class SaveTarget : public testing::TestWithParam<std::tuple<Writer, TargetCase>>
{
protected:
    void SetUp() override { m_umask = ::umask(CaseUmask); }
    void TearDown() override { ::umask(m_umask); }

private:
    mode_t m_umask = 0;
};

TEST_P(SaveTarget, ReplacesOnlyWhatItMayAndLeavesTheRestAsItWas)
{
    // Named references, not a structured binding: the lambda below captures
    // the writer, which C++20 compilers before clang 16 refuse for a binding.
    const Writer &writer = std::get<0>(GetParam());
    const TargetCase &target = std::get<1>(GetParam());
    if (target.runner.who == Runner::Root)
        requireRoot(target.runner.why);
    if (target.runner.who == Runner::NotRoot && ::geteuid() == 0)
        GTEST_SKIP() << target.runner.why;
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    const QString path = target.prepare();
    if (IsSkipped() || HasFatalFailure())
        return;
    const TreeState before = treeState(dir.path());

    QByteArray saved;
    const QString failure = failureOf([&] { saved = writer.save(path); });

    if (target.failure) {
        EXPECT_EQ(failure, QString(target.failure));
        EXPECT_EQ(treeState(dir.path()), before);
    } else {
        EXPECT_EQ(failure, "(no error)");
        EXPECT_EQ(treeState(dir.path()), afterSave(before, target.written, saved));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveTarget, testing::Combine(testing::ValuesIn(writers), testing::ValuesIn(targetCases)),
                         [](const auto &info) {
                             return testName(std::get<0>(info.param).what) + "_" +
                                    testName(std::get<1>(info.param).what);
                         });

// The copy's name keeps only the start of a long name, so that any name the
// system takes can be saved, created and then replaced.
TEST(SaveName, TheLongestNameTheSystemTakesIsSaved)
{
    TemporaryWorkDir dir;
    const QString name(255, u'n');
    for (const Writer &writer : writers) {
        for (const char *save : {"created", "replaced"}) {
            SCOPED_TRACE(std::string(writer.what) + ", " + save);
            QByteArray saved;
            EXPECT_EQ(failureOf([&] { saved = writer.save(name); }), "(no error)");
            EXPECT_EQ(readBytes(name), saved);
        }
    }
    EXPECT_EQ(treeState(dir.path()).size(), 1u);
}

struct NameCase
{
    const char *what;
    const Writer &writer;
    QString name;
};

class SaveName : public testing::TestWithParam<NameCase>
{
};

QStringList qtMessages;

void keepQtMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    qtMessages << message;
}

// In French, and without a warning of Qt's own in English beside it.
TEST_P(SaveName, ANameThatCanNameNoFileIsRefusedAsSuch)
{
    TemporaryWorkDir dir;
    qtMessages.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(keepQtMessage);
    const QString failure = failureOf([] { GetParam().writer.save(GetParam().name); });
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(failure, "Nom de fichier incorrect");
    EXPECT_EQ(qtMessages, QStringList());
    EXPECT_TRUE(treeState(dir.path()).empty());
}

// The settings file always has a name; its directory is made before saving.
INSTANTIATE_TEST_SUITE_P(Files, SaveName,
                         testing::Values(NameCase{"listing empty", writers[0], QString()},
                                         NameCase{"listing too long", writers[0], QString(300, u'x')},
                                         NameCase{"settings too long", writers[1], QString(300, u'x')}),
                         NameFromWhat());

} // namespace
