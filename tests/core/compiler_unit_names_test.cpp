// The units of Free Pascal and Lazarus a unit of Ombrelis may not be named
// after, and the committed table of them against the installed compiler.
#include "core/code_unit.h"
#include "core/compiler_unit_names.h"
#include "support/process_run.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(CompilerUnitNames, TheUnitsAProgramIsToldToUseOrCommonlyUsesAreRefused)
{
    for (const char *name : {"cwstring", "cthreads", "SysUtils", "Classes", "Forms", "Interfaces", "LCLType",
                             "LazUTF8", "FileUtil", "Math", "StrUtils", "BaseUnix", "Dialogs", "Controls"}) {
        EXPECT_EQ(ombrelis::unitNameClash(name, {}),
                  QStringLiteral("l'unité ne peut s'appeler « %1 », nom d'une unité de Free Pascal ou de Lazarus")
                      .arg(name));
    }
    for (const char *name : {"Secrets", "MoreTexts", "Textes", "Fenetre", "cwstrings", "MySysUtils"})
        EXPECT_EQ(ombrelis::unitNameClash(name, {}), QString()) << name;
}

// Most programs are built on Windows or macOS, whose units the compiler
// installed here for Linux does not bring: the table holds them too.
TEST(CompilerUnitNames, TheUnitsOfOtherTargetsAndOfLazarusComponentsAreRefused)
{
    for (const char *name : {"Windows", "ActiveX", "ComObj", "ShellApi", "CommCtrl", "MMSystem", "WinSock2",
                             "Messages", "Registry", "MacOSAll", "CocoaAll", "Graph", "Crt", "SynEdit",
                             "LazControls", "Generics.Collections"})
        EXPECT_TRUE(ombrelis::isCompilerUnitName(QString::fromLatin1(name))) << name;
    for (const char *name : {"Windows2", "WinSecrets", "Tokens", "Unit1"})
        EXPECT_FALSE(ombrelis::isCompilerUnitName(QString::fromLatin1(name))) << name;
}

// The table is written by a script from the installed units: a compiler
// that brings a unit the table lacks fails here rather than going unseen.
TEST(CompilerUnitNames, TheTableHoldsEveryUnitOfTheInstalledCompiler)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "the Free Pascal compiler fpc is not installed (package fp-compiler)";
    const ProcessRun listed = runProcess(QStringLiteral("bash"), {OMBRELIS_UNIT_NAMES_SCRIPT, "--names"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QStringList names = listed.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(names.contains(QStringLiteral("cwstring")) && names.contains(QStringLiteral("sysutils")))
        << listed.out.toStdString();
    QStringList missing;
    for (const QString &name : names) {
        if (!ombrelis::isCompilerUnitName(name))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << "run tools/compiler_unit_names.sh; missing: " << missing.join(u' ').toStdString();
}

} // namespace
