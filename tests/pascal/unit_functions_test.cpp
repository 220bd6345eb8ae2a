// Two units made by ombrelis-cli with two keys, both declaring a message
// of the same name, used by one program built by the real Free Pascal
// compiler in the modes a project sets: every name, qualified or not, gives
// its own unit's text exactly, never one deciphered with the other key, and
// the compiler says nothing of them. --verify reads the functions too.
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct UnitsCase
{
    const char *what; // the --encoding of both units
    QString title;     // Secrets' TITRE
    QString other;     // MoreTexts' TITRE
};

using ::PrintTo;

// Hints, warnings and notes on the program's or the units' lines.
QStringList remarks(const QString &compilerOutput)
{
    static const QRegularExpression remark(QStringLiteral("^\\S+\\(\\d+,\\d+\\) (Hint|Warning|Note): .*$"),
                                           QRegularExpression::MultilineOption);
    QStringList found;
    for (auto match = remark.globalMatch(compilerOutput); match.hasNext();)
        found << match.next().captured(0);
    return found;
}

ProcessRun runIn(const QString &program, const QStringList &arguments)
{
    ProcessOptions options;
    options.guardMilliseconds = 120000;
    options.environment.insert("LC_ALL", "C.UTF-8");
    return runProcess(program, arguments, options);
}

// A program printing, in UTF-8, TITRE unqualified, then each unit's, then
// the names only one unit declares.
QByteArray programUsing(const QByteArray &name, const QByteArray &units)
{
    QByteArray source = "program " + name + ";\nuses cwstring, " + units + ";\nbegin\n";
    for (const QByteArray text : {"TITRE", "Secrets.TITRE", "MoreTexts.TITRE", "SEUL", "AUTRE", "mess2"})
        source += "  writeln({$IFDEF UNICODE}UTF8Encode{$ENDIF}(" + text + "));\n";
    return source + "end.\n";
}

class UnitFunctions : public testing::TestWithParam<UnitsCase>
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
            GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    }

    // Writes both units, each with its key and its own texts.
    void writeUnits(const UnitsCase &c)
    {
        writeBytes("secrets.txt", "TITRE = " + c.title.toUtf8() + "\nSEUL = Seulement ici\nmess2 = deux\n");
        writeBytes("more.txt", "titre = '" + c.other.toUtf8() + " '\nAUTRE = Ailleurs\n");
        for (const auto &[unit, key, file] :
             {std::tuple{"Secrets", "clé", "secrets.txt"}, {"MoreTexts", "autre clé", "more.txt"}}) {
            const ProcessRun cli = runCli({"--unit", unit, "--key", key, "--messages-file", file, "--named",
                                           "--encoding", c.what});
            ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
        }
    }
};

TEST_P(UnitFunctions, EachNameGivesItsOwnUnitsTextInEveryMode)
{
    const UnitsCase &c = GetParam();
    TemporaryWorkDir dir;
    writeUnits(c);
    ASSERT_FALSE(HasFatalFailure());
    const QString otherTitle = c.other + u' ';
    const QString rest = c.title + u'\n' + otherTitle + QStringLiteral("\nSeulement ici\nAilleurs\ndeux\n");
    // Unqualified, the last unit in "uses" wins, and gives its own text.
    writeBytes("last_more.pas", programUsing("last_more", "Secrets, MoreTexts"));
    writeBytes("last_secrets.pas", programUsing("last_secrets", "MoreTexts, Secrets"));
    const QList<std::pair<QString, QString>> programs{{"last_more", otherTitle + u'\n' + rest},
                                                      {"last_secrets", c.title + u'\n' + rest}};
    for (const QStringList &mode : {QStringList{"-Mobjfpc", "-Sh"}, {"-Mdelphi"}, {"-Mdelphiunicode"}}) {
        for (const auto &[program, expected] : programs) {
            SCOPED_TRACE((mode.join(' ') + u' ' + program).toStdString());
            const ProcessRun fpc =
                runIn(FPC_EXECUTABLE, mode + QStringList{"-B", "-Criot", "-vewhn", program + QStringLiteral(".pas")});
            ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString();
            EXPECT_EQ(remarks(fpc.out), QStringList());
            const ProcessRun run = runIn(dir.filePath(program), {});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, expected);
        }
    }
    for (const QString unit : {"Secrets.pas", "MoreTexts.pas"}) {
        const ProcessRun verify = runCli({"--verify", "-o", unit});
        EXPECT_EQ(verify.status, 0) << unit.toStdString() << "\n" << verify.out.toStdString();
    }
}

// A function edited to decipher another constant would give that other
// text under its name: --verify does not let it pass.
TEST_P(UnitFunctions, AFunctionDecipheringAnotherConstantDoesNotConform)
{
    TemporaryWorkDir dir;
    writeUnits(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    QByteArray unit = readBytes("Secrets.pas");
    ASSERT_TRUE(unit.contains("TITRE := decode(cle, _TITRE);"));
    writeBytes("Secrets.pas", unit.replace("TITRE := decode(cle, _TITRE);", "TITRE := decode(cle, _SEUL);"));
    const ProcessRun verify = runCli({"--verify", "-o", "Secrets.pas"});
    EXPECT_NE(verify.status, 0);
    EXPECT_TRUE(verify.err.contains(QStringLiteral("la fonction TITRE de l'unité n'est pas celle qu'écrit Ombrelis : "
                                                   "« _SEUL » là où il écrit « _TITRE »")))
        << verify.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PascalUnits, UnitFunctions,
    testing::Values(UnitsCase{"windows-1252", QStringLiteral("Été à Noël, œuvre — 5 €"),
                              QStringLiteral("Ça coûte ½ £, « dit-il »")},
                    UnitsCase{"utf-8", QStringLiteral("Été à Noël, œuvre — 5 €"), QStringLiteral("Ελλάδα ☂ 𝄞")},
                    UnitsCase{"unicode", QStringLiteral("Été à Noël, œuvre — 5 €"), QStringLiteral("Ελλάδα ☂ 𝄞")}),
    NameFromWhat());

} // namespace
