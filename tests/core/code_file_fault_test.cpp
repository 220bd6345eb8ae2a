// Saving into a file system that refuses the write must report the right
// French text and leave the previous listing byte for byte as it was.
#include "files/listing_file.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void writeListing(const QString &path)
{
    ombrelis::writeListing(slotInput("A", {"nouveau message"}), path);
}

const QByteArray previousListing("CONST\r\n   cle = 'A';\r\n  // mess1 = 'a'\r\n    _mess1 = #162;\r\n");

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// A small tmpfs mounted on a directory of the test's, unmounted at the end.
class TmpfsWorkDir : public testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        if (!run("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", m_dir.path()}))
            GTEST_SKIP() << "this machine does not let root mount a tmpfs";
        m_mounted = true;
        writeBytes(m_dir.filePath("CODE.DTA"), previousListing);
    }

    void TearDown() override
    {
        if (m_mounted)
            run("umount", {m_dir.path()});
    }

    void fillTheDisk()
    {
        QFile filler(m_dir.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

    void expectPreviousListingAlone()
    {
        EXPECT_EQ(readBytes(m_dir.filePath("CODE.DTA")), previousListing);
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(files == QStringList{"CODE.DTA"} || files == (QStringList{"CODE.DTA", "filler"}))
            << files.join(", ").toStdString();
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(TmpfsWorkDir, AFullDiskKeepsThePreviousListing)
{
    ASSERT_NO_FATAL_FAILURE(fillTheDisk());
    EXPECT_EQ(failureOf([&] { writeListing(m_dir.filePath("CODE.DTA")); }),
              "Impossible d'enregistrer le fichier " + m_dir.filePath("CODE.DTA") + " : le disque est plein");
    expectPreviousListingAlone();
}

// The new listing is written beside the file the link leads to, on that
// file's disk, and the link stays a link.
TEST_F(TmpfsWorkDir, AFullDiskKeepsAListingReachedThroughALinkAndTheLink)
{
    ASSERT_NO_FATAL_FAILURE(fillTheDisk());
    const QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath("CODE.DTA");
    ASSERT_TRUE(QFile::link(m_dir.filePath("CODE.DTA"), link));

    EXPECT_EQ(failureOf([&] { writeListing(link); }),
              "Impossible d'enregistrer le fichier " + link + " : le disque est plein");
    expectPreviousListingAlone();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), m_dir.filePath("CODE.DTA"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"CODE.DTA"});
}

TEST_F(TmpfsWorkDir, AReadOnlyFileSystemKeepsThePreviousListing)
{
    ASSERT_TRUE(run("mount", {"-o", "remount,ro", m_dir.path()}));
    EXPECT_EQ(failureOf([&] { writeListing(m_dir.filePath("CODE.DTA")); }),
              "Impossible d'enregistrer le fichier " + m_dir.filePath("CODE.DTA")
                  + " : le système de fichiers est en lecture seule");
    expectPreviousListingAlone();
}

// A listing the user may write is rewritten in place there; a read-only one
// is kept, even by root, who writes through directory permissions.
TEST(UnwritableDirectory, KeepsThePreviousListing)
{
    TemporaryWorkDir dir;
    writeBytes(dir.filePath("CODE.DTA"), previousListing);
    QFile::setPermissions(dir.filePath("CODE.DTA"), QFile::ReadOwner);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(failureOf([&] { writeListing(dir.filePath("CODE.DTA")); }),
              "Impossible d'enregistrer le fichier " + dir.filePath("CODE.DTA") + " : le fichier est en lecture seule");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(dir.filePath("CODE.DTA")), previousListing);
}

} // namespace
