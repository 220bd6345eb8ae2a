// A read that fails inside a search is a failure, never the end of the
// bytes, and a search that ends before the file's size fails too: a search
// that stopped there would call absent what it never saw.
// Through a device that fails as a bad sector does, read by the search as
// the program reads it, and in ombrelis-cli --check-binary with the
// system's reads of the program made to fail (strace's fault injection).
#include "core/device_bytes.h"
#include "base/failure.h"
#include "search/occurrence_search.h"
#include "search/pattern_search.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using ::PrintTo;

// Yields its bytes up to failAt, then fails every read, with EIO as the
// system's error or, as a device of Qt's own might, with none.
class FailingDevice final : public QIODevice
{
public:
    FailingDevice(const QByteArray &bytes, qint64 failAt, int systemError)
        : m_bytes(bytes)
        , m_failAt(failAt)
        , m_systemError(systemError)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_at >= m_failAt) {
            errno = m_systemError;
            return -1;
        }
        const qint64 size = std::min({maxSize, m_failAt - m_at, qint64(m_bytes.size()) - m_at});
        std::memcpy(data, m_bytes.constData() + m_at, size_t(size));
        m_at += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    int m_systemError;
    qint64 m_at = 0;
};

struct Search
{
    const char *what;
    std::unique_ptr<ombrelis::PatternSearch> (*make)(const std::vector<std::string> &);
};

class EachSearch : public testing::TestWithParam<Search>
{
};

// Padding like the patterns' start, so that the skipping search meets the
// failure in its windows and in its automaton's stretch alike.
const std::vector<std::string> paddedPatterns{std::string(200, 'z') + "1000", std::string(200, 'z') + "1001", "never"};
const QByteArray paddedBytes = "ab" + QByteArray(200, 'z') + "1000" + QByteArray(300000, 'z');

TEST_P(EachSearch, AReadThatFailsIsAnInputOutputFailure)
{
    constexpr qint64 BlockSize = 4096;
    for (const qint64 failAt : {qint64(0), BlockSize, 5 * BlockSize + 7, qint64(paddedBytes.size()) - 1}) {
        for (const int systemError : {EIO, 0}) {
            FailingDevice device(paddedBytes, failAt, systemError);
            ombrelis::DeviceBytes bytes(device);
            try {
                const std::vector<std::int64_t> offsets
                    = GetParam().make(paddedPatterns)->firstOffsets(bytes, BlockSize);
                ADD_FAILURE() << "no failure at " << failAt << ", offsets " << testing::PrintToString(offsets);
            } catch (const ombrelis::Failure &failure) {
                EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::InputOutput) << "at " << failAt;
                EXPECT_EQ(failure.message(), "erreur d'entrée-sortie du support") << "at " << failAt;
            }
        }
    }
}

// Every pattern found before the bad bytes: the answer is whole, and the
// search never reads that far.
TEST_P(EachSearch, AFailureAfterEveryPatternIsFoundIsNeverMet)
{
    QByteArray bytes = "xxabcdxx" + QByteArray(100000, 'y');
    FailingDevice device(bytes, 50000, EIO);
    ombrelis::DeviceBytes source(device);
    EXPECT_EQ(GetParam().make({"abcd", "cd"})->firstOffsets(source, 1024), (std::vector<std::int64_t>{2, 4}));
}

INSTANTIATE_TEST_SUITE_P(PatternSearch, EachSearch,
                         testing::Values(Search{"skipping", ombrelis::makePatternSearch},
                                         Search{"automaton", ombrelis::makeAutomatonSearch}),
                         NameFromWhat());

// The count of every occurrence reads to the end: a failure anywhere is
// met, even after every pattern is found.
TEST(OccurrenceSearch, AReadThatFailsIsAnInputOutputFailure)
{
    constexpr qint64 BlockSize = 4096;
    for (const qint64 failAt : {qint64(0), BlockSize, 5 * BlockSize + 7, qint64(paddedBytes.size()) - 1}) {
        FailingDevice device(paddedBytes, failAt, EIO);
        ombrelis::DeviceBytes bytes(device);
        try {
            ombrelis::OccurrenceSearch({"ab", "zz"}).every(bytes, 1, {}, BlockSize);
            ADD_FAILURE() << "no failure at " << failAt;
        } catch (const ombrelis::Failure &failure) {
            EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::InputOutput) << "at " << failAt;
        }
    }
}

// The headers of a program read through a device that fails: the same
// failure, and no layout made of what was never read.
TEST(ProgramLayout, AReadThatFailsIsAnInputOutputFailure)
{
    for (const int systemError : {EIO, 0}) {
        FailingDevice device(paddedBytes, 0, systemError);
        try {
            ombrelis::readProgramLayout(device);
            ADD_FAILURE() << "no failure, system error " << systemError;
        } catch (const ombrelis::Failure &failure) {
            EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::InputOutput);
            EXPECT_EQ(failure.message(), "erreur d'entrée-sortie du support");
        }
    }
}

void requireStrace()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (tools/install-packages.sh test installs it)";
}

// ombrelis-cli --check-binary program, the reads of the program that strace
// counts as `when` made to fail (error=EIO) or to end (retval=0).
ProcessRun checkBinaryWithReadsFailing(const QString &injection)
{
    const QString program = QDir::current().absoluteFilePath("program");
    ProcessOptions options;
    // LeakSanitizer cannot work under ptrace and would say so on standard error.
    options.environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    return runProcess(QStandardPaths::findExecutable("strace"),
                      {"-f", "-qq", "-o", "/dev/null", "-P", program, "-e", "trace=read", "-e",
                       "inject=read:" + injection, OMBRELIS_CLI, "--check-binary", "program"},
                      options);
}

struct FailingReads
{
    const char *what;
    const char *injection;
    const char *failure;
};

class CheckBinaryReads : public testing::TestWithParam<FailingReads>
{
};

// A program of several blocks without the messages, which the same command
// calls clean when every read succeeds.
TEST_P(CheckBinaryReads, FailingSayNothingAbsentAndExitOne)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "CONST\r\n   cle = 'A';\r\n  // mess1 = 'Bonjour'\r\n    _mess1 = #131#176#175#171#176#182#179;\r\n");
    writeBytes("program", QByteArray(400 * 1024, '\x90'));
    const ProcessRun clean = runCli({"--check-binary", "program"});
    ASSERT_EQ(clean.status, 0) << clean.err.toStdString();
    ASSERT_TRUE(clean.out.contains("absent")) << clean.out.toStdString();

    const ProcessRun run = checkBinaryWithReadsFailing(GetParam().injection);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("ombrelis-cli: Lecture de program : %1\n").arg(GetParam().failure));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CheckBinary, CheckBinaryReads,
    testing::Values(FailingReads{"the first", "error=EIO:when=1", "erreur d'entrée-sortie du support"},
                    FailingReads{"from the second on", "error=EIO:when=2+", "erreur d'entrée-sortie du support"},
                    FailingReads{"the third alone", "error=EIO:when=3", "erreur d'entrée-sortie du support"},
                    // The first read is the program's header, then come its blocks.
                    FailingReads{"the fourth ending the file early", "retval=0:when=4",
                                 "elle s'est arrêtée à l'octet 196608 d'un fichier de 409600 octets"}),
    NameFromWhat());

} // namespace
