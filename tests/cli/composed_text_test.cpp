// A character typed as a letter and a combining accent ("e" then U+0301)
// is read as the composed "é" where the form holds no combining accent:
// the key in every form, each message of Windows-1252 strings. The UTF-8
// forms keep a message's characters as typed.
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

const QString Decomposed = QStringLiteral("e\u0301te\u0301");
const QString Composed = QStringLiteral("\u00e9t\u00e9");

struct ComposedCase
{
    const char *what;
    QString encoding;
    QString key;
    QString message;
    QString sameAsKey;     // the listing is the one written for these
    QString sameAsMessage;
};

class CliComposedText : public testing::TestWithParam<ComposedCase>
{
};

QByteArray listingFor(const QString &encoding, const QString &key, const QString &message)
{
    const ProcessRun run = runCli({"--encoding", encoding, "-k", key, "-o", "listing.pas", message});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return readBytes("listing.pas");
}

TEST_P(CliComposedText, IsWrittenAsTheFormHoldsIt)
{
    const ComposedCase &c = GetParam();
    TemporaryWorkDir dir;
    const QByteArray typed = listingFor(c.encoding, c.key, c.message);
    EXPECT_EQ(typed, listingFor(c.encoding, c.sameAsKey, c.sameAsMessage));
    EXPECT_EQ(runCli({"--verify", "listing.pas", "--encoding", c.encoding}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliComposedText,
    testing::Values(ComposedCase{"key windows-1252", "windows-1252", Decomposed, "m", Composed, "m"},
                    ComposedCase{"key utf-8", "utf-8", Decomposed, "m", Composed, "m"},
                    ComposedCase{"key unicode", "unicode", Decomposed, "m", Composed, "m"},
                    ComposedCase{"message windows-1252", "windows-1252", "k", Decomposed, "k", Composed},
                    ComposedCase{"message utf-8 kept as typed", "utf-8", "k", Decomposed, "k", Decomposed},
                    ComposedCase{"message unicode kept as typed", "unicode", "k", Decomposed, "k", Decomposed}),
    NameFromWhat());

TEST(CliComposedText, UTF8FormsKeepTheAccentApart)
{
    TemporaryWorkDir dir;
    EXPECT_TRUE(listingFor("utf-8", "k", Decomposed).contains("  // mess1 = 'e\xcc\x81t"));
    EXPECT_TRUE(listingFor("windows-1252", "k", Decomposed).contains("  // mess1 = '\xe9t\xe9'"));
}

// Without a composed form in Windows-1252, the accent is refused.
TEST(CliComposedText, AnAccentWithoutAComposedFormIsRefused)
{
    TemporaryWorkDir dir;
    const ProcessRun run = runCli({"-k", "k", QStringLiteral("x\u0301")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: Le message 1 contient le caractère U+0301, absent du jeu Windows-1252\n");
}

} // namespace
