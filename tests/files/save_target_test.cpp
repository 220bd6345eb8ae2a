// What a save may replace, for each file Ombrelis writes (the code listing
// and the settings file, both through saveAtomically, and a build's unit,
// through saveUnlessSame): every kind of target
// with the outcome expected and the tree left exactly as it should be.
#include "files/atomic_save.h"
#include "files/file_kinds.h"
#include "files/listing_file.h"
#include "settings/ini_file.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <optional>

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
    const char *failure; // the French text of the refusal, "{dir}" for the case's directory as the system names it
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

const char *const readOnly = "Impossible d'enregistrer le fichier CODE.DTA : le fichier est en lecture seule";
const char *const fifo = "Impossible d'enregistrer le fichier CODE.DTA : un tube nommé n'est pas un fichier ordinaire";
const char *const device =
    "Impossible d'enregistrer le fichier CODE.DTA : un périphérique n'est pas un fichier ordinaire";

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
     [] { return regularFile("CODE.DTA", 0464); }, nullptr,
     "Impossible d'enregistrer le fichier CODE.DTA : vous n'avez pas le droit d'écrire ce fichier"},
    {"read-only file", anyone, [] { return regularFile("CODE.DTA", 0444); }, nullptr, readOnly},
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
     nullptr, readOnly},
    {"foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] { return linkInSharedDirectory(::geteuid(), OtherUser); },
     nullptr,
     "Impossible d'enregistrer le fichier shared/CODE.DTA : le lien {dir}/shared/CODE.DTA "
     "appartient à un autre utilisateur : il n'est pas suivi"},
    {"foreign link in another user's sticky world-writable directory", root("giving a link to another user"),
     [] { return linkInSharedDirectory(OtherUser, ThirdUser); },
     nullptr,
     "Impossible d'enregistrer le fichier shared/CODE.DTA : le lien {dir}/shared/CODE.DTA "
     "appartient à un autre utilisateur : il n'est pas suivi"},
    {"dangling foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] {
         sharedDirectory(::geteuid());
         makeLink("../planted", "shared/CODE.DTA", OtherUser);
         return QString("shared/CODE.DTA");
     },
     nullptr,
     "Impossible d'enregistrer le fichier shared/CODE.DTA : le lien {dir}/shared/CODE.DTA "
     "appartient à un autre utilisateur : il n'est pas suivi"},
    {"own link to a foreign link in a sticky world-writable directory", root("giving a link to another user"),
     [] {
         linkInSharedDirectory(::geteuid(), OtherUser);
         makeLink("shared/CODE.DTA", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr,
     "Impossible d'enregistrer le fichier CODE.DTA : le lien {dir}/shared/CODE.DTA "
     "appartient à un autre utilisateur : il n'est pas suivi"},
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
     nullptr,
     "Impossible d'enregistrer le fichier CODE.DTA : le lien {dir}/CODE.DTA "
     "appartient à un autre utilisateur : il n'est pas suivi"},
    {"foreign link as a directory in a group-writable directory", root("giving a link to another user"),
     [] {
         QDir().mkdir("secret");
         QDir().mkdir("team");
         EXPECT_EQ(::chmod("team", 0775), 0);
         makeLink("../secret", "team/out", OtherUser);
         return QString("team/out/CODE.DTA");
     },
     nullptr,
     "Impossible d'enregistrer le fichier team/out/CODE.DTA : le lien {dir}/team/out "
     "appartient à un autre utilisateur : il n'est pas suivi"},
    {"foreign link as a directory further up the path", root("giving a link to another user"),
     [] {
         QDir().mkpath("secret/deep");
         sharedDirectory(::geteuid());
         makeLink("../secret", "shared/out", OtherUser);
         return QString("shared/out/deep/CODE.DTA");
     },
     nullptr,
     "Impossible d'enregistrer le fichier shared/out/deep/CODE.DTA : le lien {dir}/shared/out "
     "appartient à un autre utilisateur : il n'est pas suivi"},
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
     nullptr,
     "Impossible d'enregistrer le fichier shared/CODE.DTA : le fichier appartient à un autre utilisateur, dans le "
     "dossier partagé {dir}/shared"},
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
     nullptr, "Impossible d'enregistrer le fichier CODE.DTA : c'est un dossier"},
    {"FIFO", anyone,
     [] {
         makeFifo("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, fifo},
    {"own link to a FIFO", anyone,
     [] {
         makeFifo("fifo");
         makeLink("fifo", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, fifo},
    {"socket", anyone,
     [] {
         makeSocket("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr,
     "Impossible d'enregistrer le fichier CODE.DTA : une socket n'est pas un fichier ordinaire"},
    {"character device", root("making a device node"),
     [] {
         makeDeviceNode("CODE.DTA", 'c', makedev(1, 3));
         return QString("CODE.DTA");
     },
     nullptr, device},
    {"block device", root("making a device node"),
     [] {
         makeUnservedBlockDevice("CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, device},
    {"own link to a device node", root("making a device node"),
     [] {
         makeDeviceNode("node", 'c', makedev(1, 3));
         makeLink("node", "CODE.DTA");
         return QString("CODE.DTA");
     },
     nullptr, device},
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
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    const QString path = target.prepare();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::optional<AsUnprivilegedUser> unprivileged;
    if (target.runner.who == Runner::NotRoot)
        unprivileged.emplace(QStringList{path});
    const TreeState before = treeState(dir.path());

    QByteArray saved;
    const QString failure = failureOf([&] { saved = writer.save(path); });
    unprivileged.reset();

    if (target.failure) {
        EXPECT_EQ(failure, QString(target.failure).replace("{dir}", QFileInfo(dir.path()).canonicalFilePath()));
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

// The saving process as another user, for as long as it lives: root
// writes in any directory.
class EffectiveUser
{
public:
    explicit EffectiveUser(uid_t user)
    {
        EXPECT_EQ(::setegid(gid_t(user)), 0);
        EXPECT_EQ(::seteuid(user), 0);
    }
    ~EffectiveUser()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    Q_DISABLE_COPY_MOVE(EffectiveUser)
};

// In a directory that takes no new file from the user, the file they may
// write is rewritten in place: the same inode, so the hard link beside it
// shows the new bytes, and no copy left; a new file is refused.
TEST(SaveInPlace, AFileInADirectoryThatTakesNoNewFileIsRewrittenWhereItStands)
{
    requireRoot("saving as another user");
    if (IsSkipped())
        return;
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.what);
        TemporaryWorkDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        regularFile("CODE.DTA", 0666);
        writeBytes("CODE.DTA", QByteArray(4096, 'x'));
        ASSERT_EQ(::link("CODE.DTA", "hard"), 0);
        TreeState expected = treeState(dir.path());
        struct stat before{};
        ASSERT_EQ(::stat("CODE.DTA", &before), 0);

        QByteArray saved;
        QString failure;
        QString refusal;
        {
            const EffectiveUser nobody(65534);
            failure = failureOf([&] { saved = writer.save(dir.filePath("CODE.DTA")); });
            refusal = failureOf([&] { writer.save(dir.filePath("NEW.DTA")); });
        }

        EXPECT_EQ(failure, "(no error)");
        EXPECT_EQ(refusal, "Impossible d'enregistrer le fichier " + dir.filePath("NEW.DTA") + " : le dossier "
                               + QFileInfo(dir.path()).canonicalFilePath() + " n'accepte pas de nouveau fichier");
        expected["CODE.DTA"].data = saved;
        expected["hard"].data = saved;
        EXPECT_EQ(treeState(dir.path()), expected);
        struct stat after{};
        ASSERT_EQ(::stat("CODE.DTA", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// The settings file's directory is made first; one that cannot be is named.
TEST(SaveSettings, ADirectoryThatCannotBeMadeIsNamed)
{
    TemporaryWorkDir dir;
    writeBytes("plain", "x");
    const QString path = dir.filePath("plain/ombrelis/ombrelis.INI");
    EXPECT_EQ(failureOf([&] { IniFile().save(path); }),
              "Impossible d'enregistrer le fichier " + path + " : le dossier " + dir.filePath("plain/ombrelis")
                  + " ne peut être créé");
    EXPECT_EQ(readBytes("plain"), "x");
}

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
    QString failure;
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
    EXPECT_EQ(failure, GetParam().failure);
    EXPECT_EQ(qtMessages, QStringList());
    EXPECT_TRUE(treeState(dir.path()).empty());
}

const QString noName("Impossible d'enregistrer le fichier : aucun nom de fichier n'est donné");
const QString nullInName("Impossible d'enregistrer le fichier : le nom contient un caractère nul");
const QString tooLong("Impossible d'enregistrer le fichier " + QString(300, u'x') + " : le nom est trop long");

// The settings file always has a name; its directory is made before saving.
INSTANTIATE_TEST_SUITE_P(Files, SaveName,
                         testing::Values(NameCase{"listing empty", writers[0], QString(), noName},
                                         NameCase{"listing with a null character", writers[0],
                                                  QStringLiteral("CODE.DTA") + QChar::Null, nullInName},
                                         NameCase{"listing too long", writers[0], QString(300, u'x'), tooLong},
                                         NameCase{"settings too long", writers[1], QString(300, u'x'), tooLong}),
                         NameFromWhat());

} // namespace
