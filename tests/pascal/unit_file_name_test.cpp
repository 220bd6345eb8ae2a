// The file names a unit is written and verified under, beside what the real
// Free Pascal compiler makes of a program that uses the unit kept under
// each: on a file system that tells capitals from small letters, a name
// accepted must be one fpc finds, and one it does not find is refused.
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

// One row: the name used for the test, the file name the unit is copied to and then written under,
// and whether fpc is expected to find that file for the program's "uses Secrets".
struct FileNameCase
{
    const char *what;
    QString file;
    bool found; // by fpc, for "uses Secrets"
};

class UnitFileName : public testing::TestWithParam<FileNameCase>
{
};

// fpc compiling, --verify passing, the refusal message being absent, and a direct write succeeding
// must all agree with c.found, so that the tool accepts a file name exactly when fpc finds it.
TEST_P(UnitFileName, IsAcceptedExactlyWhenTheCompilerFindsIt)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    const FileNameCase &c = GetParam();
    TemporaryWorkDir dir;
    // The same key, unit name and message "m" serve both the unit made here and the one written
    // later, so both come from one set of options.
    const QStringList unit{"-k", "A", "--unit", "Secrets", "m"};
    ASSERT_TRUE(QDir().mkdir("made") && QDir().mkdir("written"));
    // The unit is made under its canonical name in made/ and copied to c.file in the current
    // directory, which is where the program is compiled.
    ASSERT_EQ(runCli(unit + QStringList{"-o", "made/Secrets.pas"}).status, 0);
    ASSERT_TRUE(QFile::copy("made/Secrets.pas", c.file));
    // The program uses decode, cle and _mess1, so it compiles only if fpc finds and compiles the
    // unit under c.file.
    writeBytes("uses_secrets.pas", "program uses_secrets;\nuses Secrets;\nbegin\n  WriteLn(decode(cle, _mess1));\nend.\n");

    const ProcessRun fpc = runProcess(FPC_EXECUTABLE, {"-vewn", "uses_secrets.pas"});
    // The status means something only once the process has finished, so a run that did not finish
    // stops the test here.
    ASSERT_TRUE(fpc.finished);
    EXPECT_EQ(fpc.status == 0, c.found) << fpc.out.toStdString();
    const ProcessRun verify = runCli({"--verify", c.file});
    EXPECT_EQ(verify.status == 0, c.found) << verify.out.toStdString();
    EXPECT_EQ(verify.out.contains("Fichier : le compilateur cherche l'unité Secrets"), !c.found) << verify.out.toStdString();
    // Writing straight to written/ under the case's name leaves no file behind when the name is
    // one fpc would not find.
    const ProcessRun write = runCli(unit + QStringList{"-o", "written/" + c.file});
    EXPECT_EQ(write.status == 0, c.found) << write.err.toStdString();
    EXPECT_EQ(QFile::exists("written/" + c.file), c.found);
}

// As these rows expect, fpc finds the name as written in "uses", in small letters or in capitals,
// with .pas or .pp in the same case as the name; any mixture, and the extension .p, is refused.
INSTANTIATE_TEST_SUITE_P(
    Pascal, UnitFileName,
    testing::Values(FileNameCase{"as written", "Secrets.pas", true},
                    FileNameCase{"in small letters", "secrets.pas", true},
                    FileNameCase{"in capitals", "SECRETS.PAS", true},
                    FileNameCase{"pp as written", "Secrets.pp", true},
                    FileNameCase{"pp in small letters", "secrets.pp", true},
                    FileNameCase{"pp in capitals", "SECRETS.PP", true},
                    FileNameCase{"mixed", "SeCrEtS.pas", false},
                    FileNameCase{"capitals with a small extension", "SECRETS.pas", false},
                    FileNameCase{"small letters with a capital extension", "secrets.PAS", false},
                    FileNameCase{"as written with a capital extension", "Secrets.PAS", false},
                    FileNameCase{"as written with a mixed extension", "Secrets.Pas", false},
                    FileNameCase{"another extension", "Secrets.p", false}),
    NameFromWhat());

// A unit file fpc finds before the one written, in the same directory (an
// earlier one under another case or extension): fpc compiles it, with its
// old texts, and the unit written is refused.
struct EarlierFileCase
{
    const char *what;
    QString earlier;
    QString written;
    bool shadowed; // fpc compiles the earlier file
};

class EarlierUnitFile : public testing::TestWithParam<EarlierFileCase>
{
};

TEST_P(EarlierUnitFile, TheUnitIsRefusedExactlyWhenTheCompilerWouldTakeTheOther)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    const EarlierFileCase &c = GetParam();
    TemporaryWorkDir dir;
    const QStringList unit{"-k", "A", "--unit", "Secrets"};
    ASSERT_TRUE(QDir().mkdir("made") && QDir().mkdir("compiled") && QDir().mkdir("written"));
    // The earlier file holds the text "ancien" and is placed in both compiled/ and written/; the
    // later unit, with "nouveau", goes only into compiled/.
    ASSERT_EQ(runCli(unit + QStringList{"-o", "made/Secrets.pas", "ancien"}).status, 0);
    ASSERT_TRUE(QFile::copy("made/Secrets.pas", "compiled/" + c.earlier));
    ASSERT_TRUE(QFile::copy("made/Secrets.pas", "written/" + c.earlier));
    ASSERT_EQ(runCli(unit + QStringList{"-o", "made/Secrets.pas", "nouveau"}).status, 0);
    ASSERT_TRUE(QFile::copy("made/Secrets.pas", "compiled/" + c.written));
    writeBytes("compiled/uses_secrets.pas",
               "program uses_secrets;\nuses Secrets;\nbegin\n  WriteLn(decode(cle, _mess1));\nend.\n");
    // fpc is run from compiled/ so that it looks for the unit there among both copies; the old
    // directory is restored so that the relative paths that follow still resolve.
    ProcessRun fpc;
    {
        const QString here = QDir::currentPath();
        QDir::setCurrent("compiled");
        fpc = runProcess(FPC_EXECUTABLE, {"-vewn", "uses_secrets.pas"});
        QDir::setCurrent(here);
    }
    ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString();
    // The program prints the deciphered message, which shows which of the two files fpc compiled.
    const ProcessRun program = runProcess("compiled/uses_secrets", {});
    ASSERT_EQ(program.out, c.shadowed ? "ancien\n" : "nouveau\n");

    // written/ holds only the earlier file, so the tool must see by itself that fpc would take it
    // over c.written; when it does, it exits with 2 and writes nothing.
    const ProcessRun write = runCli(unit + QStringList{"-o", "written/" + c.written, "nouveau"});
    EXPECT_EQ(write.status, c.shadowed ? 2 : 0) << write.err.toStdString();
    EXPECT_EQ(QFile::exists("written/" + c.written), !c.shadowed);
    if (c.shadowed) {
        EXPECT_EQ(write.err, QStringLiteral("ombrelis-cli: le compilateur prendrait l'unité Secrets dans written/%1, "
                                            "qu'il trouve avant written/%2\n")
                                 .arg(c.earlier, c.written));
    }
}

// As these rows expect, every .pp name here is tried before any .pas one, and within one extension
// the name as written comes first, then small letters, then capitals; a file tried later than the
// one written does not shadow it.
INSTANTIATE_TEST_SUITE_P(
    Pascal, EarlierUnitFile,
    testing::Values(EarlierFileCase{"pp in capitals before pas", "SECRETS.PP", "Secrets.pas", true},
                    EarlierFileCase{"pp in small letters before pas", "secrets.pp", "Secrets.pas", true},
                    EarlierFileCase{"as written before small letters", "Secrets.pas", "secrets.pas", true},
                    EarlierFileCase{"small letters before capitals", "secrets.pas", "SECRETS.PAS", true},
                    EarlierFileCase{"small letters after as written", "secrets.pas", "Secrets.pas", false},
                    EarlierFileCase{"pas after pp", "Secrets.pas", "Secrets.pp", false},
                    EarlierFileCase{"capitals after small letters", "SECRETS.PAS", "secrets.pas", false}),
    NameFromWhat());

// A link to the file written, under a name fpc tries first, leads fpc to
// that very file.
TEST(EarlierUnitFile, ALinkToTheFileWrittenIsNoOtherUnit)
{
    TemporaryWorkDir dir;
    const QStringList unit{"-k", "A", "--unit", "Secrets", "-o", "Secrets.pas"};
    ASSERT_EQ(runCli(unit + QStringList{"ancien"}).status, 0);
    // secrets.pp, which fpc tries before Secrets.pas, is only a symbolic link to Secrets.pas, so
    // the rewrite on the next line must still be accepted.
    ASSERT_TRUE(QFile::link("Secrets.pas", "secrets.pp"));
    const ProcessRun write = runCli(unit + QStringList{"nouveau"});
    EXPECT_EQ(write.status, 0) << write.err.toStdString();
}

} // namespace
