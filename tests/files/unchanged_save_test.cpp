// A build's unit that would not change is left as it is, its inode and its
// modification time included, so that a compiler builds nothing again; any
// other content, or a file that cannot be read, is saved as always.
#include "files/atomic_save.h"
#include "files/file_kinds.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray unit("unit Secrets;\r\n\r\nend.\r\n");

struct stat statusOf(const QString &path)
{
    struct stat status{};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status;
}

// A time long past, so that a save within the same clock tick still shows.
void backdate(const QString &path)
{
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct HeldCase
{
    const char *what;
    QByteArray held;
    mode_t mode;
    bool leftAsItIs;
    // Who saves: root writes a file its owner may not, and reads a file
    // whatever its mode.
    enum class Saver { Anyone, Root, Unprivileged } saver = Saver::Anyone;
};

void PrintTo(const HeldCase &tested, std::ostream *out)
{
    *out << tested.what;
}

const HeldCase heldCases[] = {
    {"the same bytes", unit, 0644, true},
    {"the same bytes in a file of mode 464", unit, 0464, true, HeldCase::Saver::Root},
    {"one byte changed", QByteArray(unit).replace("Secrets", "Secreta"), 0644, false},
    {"one byte more", unit + " ", 0644, false},
    {"one byte less", unit.chopped(1), 0644, false},
    {"nothing", {}, 0644, false},
    {"the same bytes that cannot be read", unit, 0200, false, HeldCase::Saver::Unprivileged},
};

class UnchangedSave : public testing::TestWithParam<HeldCase>
{
};

TEST_P(UnchangedSave, LeavesAFileThatHoldsTheBytesAsItIs)
{
    const HeldCase &held = GetParam();
    if (held.saver == HeldCase::Saver::Root)
        requireRoot("writing a file without the owner's write permission");
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("Secrets.pas", held.held);
    ASSERT_EQ(::chmod("Secrets.pas", held.mode), 0);
    backdate("Secrets.pas");
    // Root reads a file whatever its mode.
    std::optional<AsUnprivilegedUser> unprivileged;
    if (held.saver == HeldCase::Saver::Unprivileged)
        unprivileged.emplace(QStringList{"Secrets.pas"});
    const struct stat before = statusOf("Secrets.pas");

    const ombrelis::SaveOutcome outcome = ombrelis::saveUnlessSame(unit, "Secrets.pas");
    unprivileged.reset();

    const struct stat after = statusOf("Secrets.pas");
    // The test reads what a saver who may not read it wrote.
    ASSERT_EQ(::chmod("Secrets.pas", after.st_mode | S_IRUSR), 0);
    EXPECT_EQ(readBytes("Secrets.pas"), unit);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (held.leftAsItIs) {
        EXPECT_EQ(outcome, ombrelis::SaveOutcome::AlreadyThere);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    } else {
        EXPECT_EQ(outcome, ombrelis::SaveOutcome::Written);
        EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnchangedSave, testing::ValuesIn(heldCases),
                         [](const auto &info) { return testName(info.param.what); });

// Through the user's own link, the file compared is the one the link leads
// to, as the save would replace it; the link stays a link.
TEST(UnchangedSave, ComparesTheFileAnOwnLinkLeadsTo)
{
    TemporaryWorkDir dir;
    ASSERT_TRUE(QDir().mkdir("real"));
    writeBytes("real/Secrets.pas", unit);
    makeLink("real/Secrets.pas", "Secrets.pas");
    backdate("real/Secrets.pas");
    const struct stat before = statusOf("real/Secrets.pas");

    EXPECT_EQ(ombrelis::saveUnlessSame(unit, "Secrets.pas"), ombrelis::SaveOutcome::AlreadyThere);
    EXPECT_EQ(statusOf("real/Secrets.pas").st_mtim.tv_sec, before.st_mtim.tv_sec);

    EXPECT_EQ(ombrelis::saveUnlessSame("other", "Secrets.pas"), ombrelis::SaveOutcome::Written);
    EXPECT_TRUE(QFileInfo("Secrets.pas").isSymLink());
    EXPECT_EQ(readBytes("real/Secrets.pas"), "other");
}

} // namespace
