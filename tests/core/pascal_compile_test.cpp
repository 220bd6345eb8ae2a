// Listings are compiled with the real Free Pascal compiler together with the
// decoder text, and the program's output must give back every message byte
// for byte, whatever bytes the cipher produced.
#include "ansi_text.h"
#include "cipher.h"
#include "code_file.h"
#include "decoder_text.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"

#include <QFileInfo>
#include <QProcess>

#include "test_names.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using ::PrintTo;

// Each case is compiled into one program: the key, then one text per message slot in slot order.
// An empty text is neither shown by the program nor expected in its output.
struct CompileCase
{
    const char *what;
    QByteArray cle;
    std::array<QByteArray, ombrelis::MessageSlotCount> messages;
};

// The message that enciphers to target under cle, with the control characters
// that a message may not hold replaced so that it stays a valid message.
QByteArray messageEncipheringTo(const QByteArray &cle, const QByteArray &target)
{
    // decode gives the message that enciphers to target under cle. Bytes under 32 other than tab
    // then become 'x', so those places no longer encipher to target's bytes. The fixture test at
    // the end checks that the bytes that matter still come out.
    QByteArray mess = ombrelis::decode(cle, target);
    for (char &c : mess) {
        if (quint8(c) < 32 && c != '\t')
            c = 'x';
    }
    return mess;
}

// Every byte value from first to last inclusive, so bytesFrom(0, 127) holds 128 bytes. When first
// is greater than last the result is empty.
QByteArray bytesFrom(int first, int last)
{
    QByteArray bytes;
    for (int b = first; b <= last; ++b)
        bytes += char(b);
    return bytes;
}

QByteArray pascalProgram(const std::array<QByteArray, ombrelis::MessageSlotCount> &messages)
{
    // Lines end in CRLF throughout. The code file's text is read back from the working directory,
    // where WriteCodeFile wrote it. It comes before the main block, which reads cle and the _mess
    // constants.
    QByteArray program = "program check;\r\n{$mode delphi}\r\nuses SysUtils;\r\n";
    program += readBytes(ombrelis::CodeFileName);
    program += ombrelis::DecoderLines().join("\r\n").toLatin1() + "\r\n";
    // show writes each character as two uppercase hexadecimal digits and ends the line. The output
    // is then plain ASCII, whatever bytes the string holds, and can be compared with
    // toHex().toUpper().
    program += "procedure show(const s: string);\r\nvar k: integer;\r\nbegin\r\n"
               "  for k := 1 to Length(s) do write(IntToHex(Ord(s[k]), 2));\r\n"
               "  writeln;\r\nend;\r\n\r\nbegin\r\n";
    // The listing numbers slots from 1, so slot 0 is read from _mess1.
    for (int slot = 0; slot < ombrelis::MessageSlotCount; ++slot) {
        if (!messages[slot].isEmpty())
            program += "  show(decode(cle, _mess" + QByteArray::number(slot + 1) + "));\r\n";
    }
    return program + "end.\r\n";
}

// Follows pascalProgram's order and skips the same empty slots, with a lone '\n' after each
// message.
QByteArray expectedOutput(const std::array<QByteArray, ombrelis::MessageSlotCount> &messages)
{
    QByteArray output;
    for (const QByteArray &mess : messages) {
        if (!mess.isEmpty())
            output += mess.toHex().toUpper() + '\n';
    }
    return output;
}

class CompiledListing : public testing::TestWithParam<CompileCase>
{
};

TEST_P(CompiledListing, DecodesBackToEveryMessage)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler (fp-compiler) is not installed";
    const CompileCase &c = GetParam();
    TemporaryWorkDir dir;
    ombrelis::MessageSlots messageSlots;
    for (int slot = 0; slot < ombrelis::MessageSlotCount; ++slot)
        messageSlots[slot] = ombrelis::fromAnsi(c.messages[slot]);
    // The listing is written with the key and slots turned through fromAnsi, but the program and
    // the expected output are built from the raw case bytes.
    ombrelis::WriteCodeFile(ombrelis::fromAnsi(c.cle), messageSlots);
    writeBytes("check.pas", pascalProgram(c.messages));

    QProcess fpc;
    // -Mdelphi matches the program's own mode directive. The compiler gets two minutes before the
    // assertion fails.
    fpc.start(FPC_EXECUTABLE, {"-Mdelphi", "-vew", "check.pas"});
    ASSERT_TRUE(fpc.waitForFinished(120000));
    // On failure the compiler's output is printed together with the whole generated program.
    ASSERT_EQ(fpc.exitCode(), 0) << fpc.readAll().toStdString() << "\n" << readBytes("check.pas").toStdString();

    QProcess check;
    // The compiler writes the program next to check.pas, without an extension.
    check.start(dir.filePath("check"), {});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.readAllStandardOutput(), expectedOutput(c.messages));
}

const QByteArray apostropheKey = "'";
// This key holds an apostrophe and a byte over 127.
const QByteArray twentyByteKey = "Cl\xe9'de vingt octets!";

INSTANTIATE_TEST_SUITE_P(
    PascalCompile, CompiledListing,
    testing::Values(
        // Under a one-byte key the ciphered bytes run through every value.
        CompileCase{"one byte key every ciphered byte",
                    apostropheKey,
                    {messageEncipheringTo(apostropheKey, bytesFrom(0, 127)),
                     messageEncipheringTo(apostropheKey, bytesFrom(128, 255)), "a",
                     QByteArray(254, '\''), "l'\xe9t\xe9 \xe0 No\xebl \x80"}},
        CompileCase{"twenty byte key every ciphered byte",
                    twentyByteKey,
                    {messageEncipheringTo(twentyByteKey, bytesFrom(0, 127)), "",
                     messageEncipheringTo(twentyByteKey, bytesFrom(128, 255)), "",
                     messageEncipheringTo(twentyByteKey, QByteArray(254, '\''))}},
        CompileCase{"key with control characters and sparse slots",
                    "\x01\t'\x81z",
                    {"", "It's", "", "", QByteArray(1, '\xff')}}),
    NameFromWhat());

// The compile cases only prove something if the cipher's output holds each listed byte value. Each
// message is built as the cases build it, control bytes replaced, then enciphered again under both
// keys. Every listed value must turn up at least once.
TEST(PascalCompileFixtures, CipherProducesTheBytesThatNeedEscaping)
{
    std::set<int> produced;
    for (const QByteArray &cle : {apostropheKey, twentyByteKey}) {
        for (const auto &target : {bytesFrom(0, 127), bytesFrom(128, 255)}) {
            for (const char c : ombrelis::encode(cle, messageEncipheringTo(cle, target)))
                produced.insert(quint8(c));
        }
    }
    for (const int needed : {0, 10, 13, 39, 127, 129, 141, 143, 144, 157})
        EXPECT_TRUE(produced.count(needed)) << "byte " << needed;
}

} // namespace
