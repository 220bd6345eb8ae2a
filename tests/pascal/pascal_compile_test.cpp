// Listings made by ombrelis-cli for each kind of program strings, taken the
// ways users take them (the display pasted into a UTF-8 or a Windows-1252
// editor, or CODE.DTA included as written), compiled by the real Free Pascal
// compiler in each string mode, with and without range and overflow checks:
// the program must give back every message exactly. The cipher and the
// Windows-1252 table are written here again, so that the program is checked
// against the rule rather than against itself.
#include "core/pascal_literal.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <array>
#include <random>
#include <set>
#include <tuple>

namespace {

constexpr int SlotCount = 5;
constexpr int MaxMessageBytes = 254;
constexpr int MaxKeyLength = 20;

// The strings of the program the listing is for; 16-bit Unicode strings
// take UTF-8 bytes.
enum class Encoding { Windows1252, Utf8, Unicode };

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes it leaves unassigned.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A byte a Windows-1252 message may hold: a character that is not a control
// character other than tab.
bool isWindows1252Character(quint8 byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return windows1252High[byte - 0x80] != 0;
    return byte == '\t' || (byte >= 32 && byte != 127);
}

// A byte that stands for a whole UTF-8 message character on its own.
bool isSingleByteUtf8Character(quint8 byte)
{
    return byte == '\t' || (byte >= 32 && byte <= 126);
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        text += byte >= 0x80 && byte <= 0x9F ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes += char(u);
            continue;
        }
        const auto *found = std::find(windows1252High.begin(), windows1252High.end(), u);
        if (u == 0 || found == windows1252High.end())
            throw std::runtime_error("not in Windows-1252: U+" + QByteArray::number(u, 16).toStdString());
        bytes += char(0x80 + (found - windows1252High.begin()));
    }
    return bytes;
}

QByteArray encoded(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Windows1252 ? toWindows1252(text) : text.toUtf8();
}

QString decoded(const QByteArray &bytes, Encoding encoding)
{
    return encoding == Encoding::Windows1252 ? fromWindows1252(bytes) : QString::fromUtf8(bytes);
}

// Each byte moves by the key byte at the same position (the key repeats)
// plus half the key's length, modulo 256.
QByteArray encipher(const QByteArray &key, const QByteArray &message)
{
    QByteArray out;
    for (qsizetype i = 0; i < message.size(); ++i)
        out += char(quint8(message[i]) + quint8(key[i % key.size()]) + key.size() / 2);
    return out;
}

// Messages whose ciphertexts under key hold the target bytes, in order and
// side by side wherever the key allows, made only of bytes that stand as
// characters on their own. A target no key byte can reach is left out.
QStringList messagesEncipheringTo(const QString &keyText, Encoding encoding, const QByteArray &targets)
{
    const QByteArray key = encoded(keyText, encoding);
    const auto allowed = encoding == Encoding::Windows1252 ? isWindows1252Character : isSingleByteUtf8Character;
    const auto reach = [&](const QByteArray &message, char target) -> QByteArray {
        for (qsizetype skip = 0; skip < key.size(); ++skip) {
            const qsizetype at = message.size() + skip;
            const quint8 plain = quint8(target) - quint8(key[at % key.size()]) - key.size() / 2;
            if (allowed(plain))
                return QByteArray(skip, 'x') + char(plain);
        }
        return {};
    };
    QStringList messages;
    QByteArray message;
    for (const char target : targets) {
        QByteArray piece = reach(message, target);
        if (!piece.isEmpty() && message.size() + piece.size() > MaxMessageBytes) {
            messages += decoded(message, encoding);
            message.clear();
            piece = reach(message, target);
        }
        message += piece;
    }
    return messages << decoded(message, encoding);
}

QByteArray bytesFrom(int first, int last)
{
    QByteArray bytes;
    for (int b = first; b <= last; ++b)
        bytes += char(b);
    return bytes;
}

// A random character a message may hold. For UTF-8 the length of its
// encoding is drawn first, so that short and astral sequences come alike.
QString randomCharacter(std::mt19937 &random, Encoding encoding)
{
    if (encoding == Encoding::Windows1252) {
        for (;;) {
            const quint8 byte = std::uniform_int_distribution<int>(0, 255)(random);
            if (isWindows1252Character(byte))
                return fromWindows1252(QByteArray(1, char(byte)));
        }
    }
    static const std::array<std::pair<char32_t, char32_t>, 4> byUtf8Length = {
        {{0x1F, 0x7E}, {0xA0, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}}};
    for (;;) {
        const auto [first, last] = byUtf8Length[std::uniform_int_distribution<int>(0, 3)(random)];
        char32_t code = std::uniform_int_distribution<char32_t>(first, last)(random);
        if (code == 0x1F)
            code = '\t';
        if ((code >= 0xD800 && code <= 0xDFFF) || code == 0x2028 || code == 0x2029)
            continue;
        return QString::fromUcs4(&code, 1);
    }
}

// Random characters filling up to bytes bytes of the encoding; exactly that
// many when exact is set (ASCII closes the gap a long character leaves).
QString randomText(std::mt19937 &random, Encoding encoding, int bytes, bool exact)
{
    QString text;
    int used = 0;
    for (;;) {
        const QString ch = randomCharacter(random, encoding);
        const int size = int(encoded(ch, encoding).size());
        if (used + size > bytes)
            break;
        text += ch;
        used += size;
    }
    while (exact && used < bytes) {
        text += QChar(std::uniform_int_distribution<int>(32, 126)(random));
        ++used;
    }
    return text;
}

QString randomKey(std::mt19937 &random, Encoding encoding, int characters)
{
    QString key;
    for (int count = 0; count < characters;) {
        const QString ch = randomCharacter(random, encoding);
        // An astral character takes two UTF-16 units: the key is kept within
        // the limit however its length is counted.
        if (key.size() + ch.size() + (characters - count - 1) > MaxKeyLength)
            continue;
        key += ch;
        ++count;
    }
    return key;
}

struct ListingCase
{
    std::string what;
    Encoding encoding;
    QString key;
    QStringList messages; // slot 1 first
    bool fromFile = false; // given by --messages-file rather than as arguments
};

ListingCase randomCase(Encoding encoding, unsigned seed)
{
    std::mt19937 random(seed + 100 * int(encoding));
    ListingCase c{"random " + std::to_string(seed), encoding,
                  randomKey(random, encoding, std::uniform_int_distribution<int>(1, MaxKeyLength)(random)), {}};
    for (int slot = 0; slot < SlotCount; ++slot) {
        const int bytes = std::uniform_int_distribution<int>(0, MaxMessageBytes)(random);
        c.messages += randomText(random, encoding, bytes, false);
    }
    return c;
}

ListingCase escapingCase(const std::string &what, Encoding encoding, const QString &key)
{
    QStringList messages;
    for (const QByteArray &targets : {bytesFrom(0, 127), bytesFrom(128, 255)})
        messages += messagesEncipheringTo(key, encoding, targets);
    if (messages.size() > SlotCount)
        throw std::logic_error(what + ": more messages than slots");
    return {what, encoding, key, messages};
}

constexpr Encoding allEncodings[] = {Encoding::Windows1252, Encoding::Utf8, Encoding::Unicode};

const char *encodingName(Encoding encoding)
{
    static const char *const names[] = {"windows1252", "utf8", "unicode"};
    return names[int(encoding)];
}

// The value of --encoding.
QString encodingOption(Encoding encoding)
{
    static const char *const options[] = {"windows-1252", "utf-8", "unicode"};
    return options[int(encoding)];
}

std::vector<ListingCase> listingCases()
{
    std::vector<ListingCase> cases;
    for (const Encoding encoding : allEncodings) {
        const std::string name = encodingName(encoding) + std::string(" ");
        std::mt19937 random(encoding == Encoding::Windows1252 ? 1252 : 7 + int(encoding));
        for (unsigned seed = 1; seed <= 3; ++seed) {
            ListingCase c = randomCase(encoding, seed);
            c.what = name + c.what;
            cases.push_back(c);
        }
        const QString longText = randomText(random, encoding, MaxMessageBytes, true);
        cases.push_back({name + "one character key one byte messages", encoding,
                         randomKey(random, encoding, 1), {"x", "'", "\t", "~", " "}});
        cases.push_back({name + "twenty character key longest messages", encoding,
                         randomKey(random, encoding, MaxKeyLength),
                         {longText, QString(MaxMessageBytes, u'\''), randomText(random, encoding, MaxMessageBytes, true),
                          "", QString(MaxMessageBytes, u'~')}});
        cases.push_back({name + "apostrophes in key and messages", encoding, "'a''" + randomKey(random, encoding, 3),
                         {"It's", "''", "'" + randomText(random, encoding, 40, false) + "'", "", "l'été"}});
        cases.push_back({name + "sparse slots", encoding, "clé", {"", "deux", "", "", "cinq"}});
        // Every character in Windows-1252, half of them beyond Latin-1.
        cases.push_back({name + "western text", encoding, "clé", {"Été à Noël, œuvre — 5 €", "", "‘Ÿ’ … ™ ‰ š"}});
        ListingCase twelve{name + "twelve messages from a file", encoding, randomKey(random, encoding, 8), {}, true};
        for (int slot = 1; slot <= 12; ++slot)
            twelve.messages += slot == 7 ? QString() : randomText(random, encoding, 2 * slot + 1, false);
        cases.push_back(twelve);
        if (encoding != Encoding::Windows1252) {
            cases.push_back(escapingCase(name + "every ciphered byte under a mixed key", encoding,
                                         QString::fromUtf8("a'é€𝄞~ \t")));
            cases.push_back(escapingCase(name + "every ciphered byte under an ascii key", encoding, "'"));
        } else {
            cases.push_back(escapingCase(name + "every ciphered byte under a one character key", encoding, "'"));
            cases.push_back(escapingCase(name + "every ciphered byte under a twenty character key", encoding,
                                         QString::fromUtf8("Clé'de vingt octets!")));
        }
    }
    return cases;
}

const std::vector<ListingCase> &allListingCases()
{
    static const std::vector<ListingCase> cases = listingCases();
    return cases;
}

enum class Use { PasteUtf8, PasteWindows1252, Include };

// What the program's strings hold at run time, which decode() must give
// the text in.
enum class Held {
    ListingBytes, // 8-bit strings without a conversion service: the bytes as they are
    Utf8,         // 8-bit strings in UTF-8: Lazarus, a UTF-8 locale with cwstring
    Windows1252,  // 8-bit strings in Windows-1252: an ANSI program on Western Windows
    // 8-bit strings that carry their code page, UTF-8 or Windows-1252: a
    // source read as Windows-1252 takes its String so, whatever the system's
    Tagged,
    Utf16, // 16-bit strings
};

struct Mode
{
    const char *what;
    QStringList fpcArguments;
    Held held = Held::ListingBytes;
    bool cwstring = false;             // uses cwstring, the system's code page conversions
    bool unicodeStringsSwitch = false; // {$modeswitch unicodestrings} heads the program
    const char *locale = "C.UTF-8";
    // Set before anything else, as Lazarus programs set UTF-8 and as
    // Windows sets a Western system's code page.
    const char *systemCodePage = nullptr;
    bool shortStrings = false; // String is a ShortString: 255 bytes at most
};

struct MatrixRow
{
    ListingCase listing;
    Use use;
    Mode mode;
};

void PrintTo(const MatrixRow &row, std::ostream *out)
{
    *out << row.listing.what;
}

// Whether every message of a listing has a Windows-1252 form, which an
// ANSI program's strings need.
bool fitsWindows1252(const ListingCase &listing)
{
    return std::all_of(listing.messages.cbegin(), listing.messages.cend(), [](const QString &message) {
        try {
            toWindows1252(message);
            return true;
        } catch (const std::runtime_error &) {
            return false;
        }
    });
}

// Free Pascal in the settings its users build in, with and without the
// range and overflow checks a Lazarus debug build turns on (-Criot):
// 8-bit strings with no conversion service, which take the listing's bytes
// as they are; 8-bit strings in UTF-8 (Lazarus's run time, a console
// program in a UTF-8 locale) or in Windows-1252 (an ANSI program), and
// 16-bit strings, which take the text converted by the compiler.
std::vector<Mode> modesFor(const ListingCase &listing)
{
    std::vector<Mode> modes = {
        {"fpc default mode", {}, Held::ListingBytes, false, false, "C.UTF-8", nullptr, true},
        {"delphi", {"-Mdelphi"}},
        {"objfpc", {"-Mobjfpc", "-Sh"}},
        {"objfpc utf8 source", {"-Mobjfpc", "-Sh", "-FcUTF8"}},
        {"delphi checked", {"-Mdelphi", "-Criot"}},
        {"objfpc checked", {"-Mobjfpc", "-Sh", "-Criot"}},
        {"lazarus run time checked", {"-Mobjfpc", "-Sh", "-Criot"}, Held::Utf8, true, false, "C", "CP_UTF8"},
        {"objfpc utf8 locale checked", {"-Mobjfpc", "-Sh", "-Criot"}, Held::Utf8, true},
        {"objfpc utf8 source utf8 locale", {"-Mobjfpc", "-Sh", "-FcUTF8"}, Held::Utf8, true},
        {"delphi utf8 locale checked", {"-Mdelphi", "-Criot"}, Held::Utf8, true},
        {"delphi cp1252 source utf8 locale", {"-Mdelphi", "-Fccp1252"}, Held::Tagged, true},
        {"fpc default mode utf8 locale", {}, Held::Utf8, true, false, "C.UTF-8", nullptr, true},
        {"delphiunicode cwstring checked", {"-Mdelphiunicode", "-Criot"}, Held::Utf16, true},
    };
    if (fitsWindows1252(listing))
        modes.push_back({"ansi program checked", {"-Mobjfpc", "-Sh", "-Criot"}, Held::Windows1252, true, false,
                         "C.UTF-8", "1252"});
    // UTF-8 becomes 16-bit text without the system's conversions.
    if (listing.encoding != Encoding::Windows1252) {
        modes.push_back({"delphiunicode", {"-Mdelphiunicode"}, Held::Utf16});
        modes.push_back({"delphiunicode checked", {"-Mdelphiunicode", "-Criot"}, Held::Utf16});
        modes.push_back({"objfpc unicodestrings checked", {"-Mobjfpc", "-Sh", "-Criot"}, Held::Utf16, false, true});
    } else {
        modes.push_back({"objfpc unicodestrings cwstring checked", {"-Mobjfpc", "-Sh", "-Criot"}, Held::Utf16, true,
                         true});
    }
    return modes;
}

std::vector<MatrixRow> matrix()
{
    std::vector<MatrixRow> rows;
    for (const ListingCase &listing : allListingCases()) {
        for (const Use use : {Use::PasteUtf8, Use::PasteWindows1252, Use::Include}) {
            // A UTF-8 listing's text does not go into Windows-1252.
            if (use == Use::PasteWindows1252 && listing.encoding != Encoding::Windows1252)
                continue;
            for (const Mode &mode : modesFor(listing))
                rows.push_back({listing, use, mode});
        }
    }
    return rows;
}

std::string rowName(const testing::TestParamInfo<MatrixRow> &info)
{
    static const char *const uses[] = {"paste utf8", "paste windows1252", "include"};
    const MatrixRow &row = info.param;
    return testName((row.listing.what + " " + uses[int(row.use)] + " " + row.mode.what).c_str());
}

ProcessRun run(const QString &program, const QStringList &arguments, int guardMilliseconds = 120000,
               const QString &locale = QStringLiteral("C.UTF-8"))
{
    ProcessOptions options;
    options.guardMilliseconds = guardMilliseconds;
    options.environment.insert("LC_ALL", locale);
    return runProcess(program, arguments, options);
}

// Prints a string as its code page and the hexadecimal of its bytes.
constexpr const char *ShowProcedure = "\nprocedure show(const s: RawByteString);\n"
                                      "const digits = '0123456789ABCDEF';\n"
                                      "var k: integer;\n"
                                      "begin\n"
                                      "  write(StringCodePage(s), ' ');\n"
                                      "  for k := 1 to Length(s) do\n"
                                      "    write(digits[Ord(s[k]) shr 4 + 1], digits[Ord(s[k]) and 15 + 1]);\n"
                                      "  writeln;\n"
                                      "end;\n";

// Prints for each message the code page of the string decode() gives and
// the hexadecimal of its bytes, the UTF-8 of its text for 16-bit strings.
QByteArray pascalProgram(const QByteArray &listingAndDecoder, const ListingCase &listing, const Mode &mode)
{
    QByteArray program = mode.unicodeStringsSwitch ? "{$modeswitch unicodestrings}\n" : "";
    program += "program check;\n";
    if (mode.cwstring)
        program += "uses cwstring;\n";
    program += listingAndDecoder;
    program += ShowProcedure;
    program += "\nbegin\n";
    if (mode.systemCodePage)
        program += QByteArray("  SetMultiByteConversionCodePage(") + mode.systemCodePage + ");\n";
    for (qsizetype slot = 0; slot < listing.messages.size(); ++slot) {
        if (!listing.messages[slot].isEmpty())
            program += "  show({$IFDEF UNICODE}UTF8Encode{$ENDIF}(decode(cle, _mess" + QByteArray::number(slot + 1)
                       + ")));\n";
    }
    return program + "end.\n";
}

// The bytes the program's strings hold a message in.
QByteArray heldBytes(const QString &message, const ListingCase &listing, Held held)
{
    switch (held) {
    case Held::ListingBytes:
        return encoded(message, listing.encoding);
    case Held::Windows1252:
        return toWindows1252(message);
    case Held::Tagged:
    case Held::Utf8:
    case Held::Utf16:
        break;
    }
    return message.toUtf8();
}

// Whether a line the program printed, "codepage hexadecimal", holds the
// message as the program's strings should.
::testing::AssertionResult holds(const QByteArray &printed, const QString &message, const ListingCase &listing,
                                 const Mode &mode)
{
    const QList<QByteArray> fields = printed.split(' ');
    if (fields.size() != 2)
        return ::testing::AssertionFailure() << "unexpected line " << printed.toStdString();
    const QByteArray bytes = QByteArray::fromHex(fields[1]);
    if (mode.held == Held::Tagged) {
        const QString text = fields[0] == "1252" ? fromWindows1252(bytes) : QString::fromUtf8(bytes);
        if ((fields[0] == "1252" || fields[0] == "65001") && text == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "code page " << fields[0].toStdString() << ", "
                                             << text.toStdString() << " for " << message.toStdString();
    }
    QByteArray expected = heldBytes(message, listing, mode.held);
    if (mode.shortStrings)
        expected.truncate(255);
    if (bytes == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "code page " << fields[0].toStdString() << ", bytes "
                                         << fields[1].toStdString() << " where " << expected.toHex().toUpper().toStdString()
                                         << " was due";
}

// What the compiler says of the source beyond errors: hints, warnings and
// notes about a line of it (-vwhn).
QStringList remarks(const QString &compilerOutput)
{
    static const QRegularExpression remark(QStringLiteral("^\\S+\\(\\d+,\\d+\\) (Hint|Warning|Note): .*$"),
                                           QRegularExpression::MultilineOption);
    QStringList found;
    for (auto match = remark.globalMatch(compilerOutput); match.hasNext();)
        found << match.next().captured(0);
    return found;
}

// The key and constant lines: everything but CONST and the comments.
QList<QByteArray> constantLines(const QByteArray &listing)
{
    QList<QByteArray> lines;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && line != "CONST" && !line.trimmed().startsWith("//"))
            lines += line;
    }
    return lines;
}

class CompiledListing : public testing::TestWithParam<MatrixRow>
{
};

TEST_P(CompiledListing, DecodesBackToEveryMessageByteForByte)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    const MatrixRow &row = GetParam();
    const ListingCase &listing = row.listing;
    TemporaryWorkDir dir;

    QStringList arguments{"--decoder", "--key", listing.key, "--encoding", encodingOption(listing.encoding)};
    if (listing.fromFile) {
        QStringList quoted;
        for (QString message : listing.messages)
            quoted << (message.isEmpty() ? message : u'\'' + message.replace(u'\'', "''") + u'\'');
        writeBytes("messages.txt", quoted.join(u'\n').toUtf8() + '\n');
        arguments += {"--messages-file", "messages.txt", "--show"};
    } else {
        arguments += "--";
        arguments += listing.messages;
    }
    const ProcessRun cli = runCli(arguments);
    ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
    const QByteArray display = cli.out.toUtf8();

    const QByteArray codeDta = readBytes("CODE.DTA");
    for (const QByteArray &line : constantLines(codeDta)) {
        const auto outside = std::find_if(line.cbegin(), line.cend(), [](char c) { return c < 32 || c > 126; });
        EXPECT_TRUE(outside == line.cend()) << "byte " << int(quint8(*outside)) << " in the constant line "
                                        << testing::PrintToString(line);
        if (listing.encoding == Encoding::Unicode) {
            EXPECT_LE(line.size(), ombrelis::MaxDeclarationColumns)
                << "the line is wider than the display: " << testing::PrintToString(line);
        }
    }
    for (const QString &message : listing.messages)
        EXPECT_TRUE(codeDta.contains(encoded(message, listing.encoding))) << "the comment lines miss a message";

    QByteArray source;
    switch (row.use) {
    case Use::PasteUtf8:
        source = display;
        break;
    case Use::PasteWindows1252:
        source = toWindows1252(cli.out);
        break;
    case Use::Include: {
        const qsizetype listingEnd = display.indexOf("\n\n");
        ASSERT_GE(listingEnd, 0) << "no empty line after the listing";
        source = "{$I CODE.DTA}\n" + display.mid(listingEnd + 2);
        break;
    }
    }
    writeBytes("check.pas", pascalProgram(source, listing, row.mode));

    const ProcessRun fpc = run(FPC_EXECUTABLE, row.mode.fpcArguments + QStringList{"-vewhn", "check.pas"});
    ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString() << fpc.err.toStdString() << "\n"
                             << readBytes("check.pas").toStdString();
    EXPECT_EQ(remarks(fpc.out), QStringList());

    // A decoder that never ends must fail the case, not hold up the matrix.
    const ProcessRun check = run(dir.filePath("check"), {}, 10000, row.mode.locale);
    ASSERT_TRUE(check.finished) << "the compiled program did not end within 10 s";
    EXPECT_EQ(check.status, 0);
    QStringList messages = listing.messages;
    messages.removeAll(QString());
    const QList<QByteArray> printed = check.out.toLatin1().split('\n');
    ASSERT_EQ(printed.size(), messages.size() + 1) << check.out.toStdString();
    for (qsizetype i = 0; i < messages.size(); ++i)
        EXPECT_TRUE(holds(printed[i], messages[i], listing, row.mode)) << "message " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(PascalCompile, CompiledListing, testing::ValuesIn(matrix()), rowName);

// The table itself: each encoding's cases must make the cipher produce the
// bytes a constant cannot hold as they are, and stay within what a listing takes.
TEST(PascalCompileCases, CoverTheBytesThatNeedEscapingAndStayWithinLimits)
{
    for (const Encoding encoding : allEncodings) {
        std::set<int> produced;
        for (const ListingCase &c : allListingCases()) {
            if (c.encoding != encoding)
                continue;
            SCOPED_TRACE(c.what);
            const QByteArray key = encoded(c.key, encoding);
            EXPECT_GE(c.key.size(), 1);
            EXPECT_LE(c.key.size(), MaxKeyLength);
            EXPECT_EQ(decoded(key, encoding), c.key);
            for (const QString &message : c.messages) {
                const QByteArray bytes = encoded(message, encoding);
                EXPECT_LE(bytes.size(), MaxMessageBytes);
                EXPECT_EQ(decoded(bytes, encoding), message);
                for (const QChar ch : message)
                    EXPECT_TRUE(ch == u'\t' || (ch.category() != QChar::Other_Control && ch != QChar::LineSeparator &&
                                                ch != QChar::ParagraphSeparator));
                for (const char c : encipher(key, bytes))
                    produced.insert(quint8(c));
            }
        }
        std::set<int> needed{0, 10, 13, 39, 127};
        for (int b = 128; b <= 255; ++b)
            needed.insert(b);
        for (const int byte : needed)
            EXPECT_TRUE(produced.count(byte)) << "byte " << byte << " " << encodingName(encoding);
    }
}

// Units made by ombrelis-cli, each with its key, used by one program in
// the modes a project sets: each gives back its texts, with no remark.
TEST(PascalUnits, TwoUnitsWithTheirOwnKeysLiveInOneProgram)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    const QString title = QStringLiteral("Été à Noël, œuvre — 5 €");
    const QString other = QStringLiteral("Ελλάδα ☂ 𝄞");
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        TemporaryWorkDir dir;
        writeBytes("secrets.txt", "TITRE = " + title.toUtf8() + "\n");
        writeBytes("more.txt", "TITRE = '" + (encoding == Encoding::Windows1252 ? title : other).toUtf8() + " '\n");
        for (const auto &[unit, key, file] : {std::tuple{"Secrets", "clé", "secrets.txt"}, {"MoreTexts", "autre clé", "more.txt"}}) {
            const ProcessRun cli = runCli({"--unit", unit, "--key", key, "--messages-file", file, "--named",
                                           "--encoding", encodingOption(encoding)});
            ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
        }
        writeBytes("two.pas", "program two;\n"
                              "uses cwstring, Secrets, MoreTexts;\n"
                              "begin\n"
                              "  writeln({$IFDEF UNICODE}UTF8Encode{$ENDIF}(Secrets.decode(Secrets.cle, Secrets._TITRE)));\n"
                              "  writeln({$IFDEF UNICODE}UTF8Encode{$ENDIF}(MoreTexts.decode(MoreTexts.cle, MoreTexts._TITRE)));\n"
                              "end.\n");
        const QString expected = title + u'\n' + (encoding == Encoding::Windows1252 ? title : other) + QStringLiteral(" \n");
        for (const QStringList &mode : {QStringList{"-Mobjfpc", "-Sh"}, {"-Mdelphi"}, {"-Mdelphiunicode"}}) {
            SCOPED_TRACE(mode.join(' ').toStdString());
            const ProcessRun fpc = run(FPC_EXECUTABLE, mode + QStringList{"-B", "-Criot", "-vewhn", "two.pas"});
            ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString();
            EXPECT_EQ(remarks(fpc.out), QStringList());
            const ProcessRun two = run(dir.filePath("two"), {}, 10000);
            EXPECT_EQ(two.status, 0);
            EXPECT_EQ(two.out, expected);
        }
    }
}

// A unit compiled in Free Pascal's default mode, as plain "fpc program.pas"
// compiles the units a {$H+} program uses, keeps a long text whole once
// converted to UTF-8, longer than the 255 bytes a ShortString holds.
TEST(PascalUnits, AUnitCompiledInTheDefaultModeKeepsLongTextsWhole)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    TemporaryWorkDir dir;
    const QString text = QString(200, u'é') + QString(54, u'€');
    const ProcessRun cli = runCli({"--unit", "Secrets", "--key", "clé", "--", text});
    ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
    writeBytes("long.pas", "program long;\n"
                           "{$mode objfpc}{$H+}\n"
                           "uses cwstring, Secrets;\n"
                           "begin\n"
                           "  writeln(decode(cle, _mess1));\n"
                           "end.\n");
    const ProcessRun fpc = run(FPC_EXECUTABLE, {"-Criot", "-vewhn", "long.pas"});
    ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString();
    EXPECT_EQ(remarks(fpc.out), QStringList());
    const ProcessRun program = run(dir.filePath("long"), {}, 10000);
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(program.out, text + u'\n');
}

// A text replaced in a program by its name must change nothing the program
// holds: the string decode() gives equals, bytes and code page, the string
// the literal gave, in each setting and whatever the locale says, the C
// locale's ASCII and a locale that is not installed included.
enum class Taken { Unit, Pasted, Included };

struct LiteralCell
{
    std::string what;
    Encoding form;
    Encoding source; // the encoding the program's sources are saved in
    Taken taken;
    Mode mode;
};

void PrintTo(const LiteralCell &cell, std::ostream *out)
{
    *out << cell.what;
}

const QString notInstalledLocale = QStringLiteral("en_US.UTF-8");

// The environments a program is started in, nothing else set: LANG naming
// the C locale, no LANG at all, a locale that is not installed and a UTF-8
// locale.
const std::vector<QStringList> &localeEnvironments()
{
    static const std::vector<QStringList> environments = {
        {"LANG=C"}, {}, {"LANG=" + notInstalledLocale}, {"LANG=C.UTF-8"}};
    return environments;
}

QStringList literalCellTexts(Encoding form)
{
    const QString plain = QStringLiteral("It's plain");
    const QString author = QStringLiteral("Pozsár Zsolt");
    const QString western = QStringLiteral("Été à Noël, œuvre — 5 €");
    if (form == Encoding::Windows1252)
        return {author, western, QStringLiteral("‘Ÿ’ … ™ ‰ š"), plain};
    return {author, western, QStringLiteral("Ελλάδα ☂ 𝄞"), plain};
}

// The encoding a setting tells the compiler the sources are saved in, if any:
// delphiunicode reads them as UTF-8 unless told otherwise.
std::optional<Encoding> declaredSourceEncoding(const Mode &mode)
{
    if (mode.fpcArguments.contains("-FcUTF8") || mode.fpcArguments.contains("-Mdelphiunicode"))
        return Encoding::Utf8;
    if (mode.fpcArguments.contains("-Fccp1252"))
        return Encoding::Windows1252;
    return std::nullopt;
}

Encoding sourceEncoding(Encoding form)
{
    return form == Encoding::Windows1252 ? Encoding::Windows1252 : Encoding::Utf8;
}

// Each form in every setting of the matrix that can compile sources saved
// in the form's encoding, and the Windows-1252 form in the UTF-8 sources of
// a Lazarus program.
std::vector<LiteralCell> literalCells()
{
    static const char *const takenNames[] = {"unit", "pasted", "included"};
    std::vector<LiteralCell> cells;
    for (const Encoding form : allEncodings) {
        const ListingCase texts{"", form, "clé", literalCellTexts(form)};
        for (const Taken taken : {Taken::Unit, Taken::Pasted, Taken::Included}) {
            if (form == Encoding::Unicode && taken == Taken::Included)
                continue;
            const std::string name = std::string(encodingName(form)) + " " + takenNames[int(taken)] + " ";
            for (const Mode &mode : modesFor(texts)) {
                const std::optional<Encoding> declared = declaredSourceEncoding(mode);
                if (!declared || *declared == sourceEncoding(form))
                    cells.push_back({name + mode.what, form, sourceEncoding(form), taken, mode});
                if (form == Encoding::Windows1252 && mode.held == Held::Utf8 && mode.systemCodePage)
                    cells.push_back({name + "utf8 sources " + mode.what, form, Encoding::Utf8, taken, mode});
            }
        }
    }
    return cells;
}

QByteArray quotedLiteral(const QString &text)
{
    return '\'' + text.toUtf8().replace('\'', "''") + '\'';
}

// A program holding each text twice, typed as a literal and given by
// decode(), both kept in a String and printed as "code page, hexadecimal".
QByteArray literalAndDecodeProgram(const QByteArray &listingAndDecoder, const QStringList &texts, const Mode &mode,
                                   bool unit)
{
    QByteArray program = mode.unicodeStringsSwitch && !unit ? "{$modeswitch unicodestrings}\n" : "";
    program += "program literal;\n";
    QStringList uses;
    if (mode.cwstring)
        uses << "cwstring";
    if (unit)
        uses << "Secrets";
    if (!uses.isEmpty())
        program += "uses " + uses.join(", ").toLatin1() + ";\n";
    program += listingAndDecoder;
    program += ShowProcedure;
    program += "\nvar texte: String;\n"
               "begin\n";
    if (mode.systemCodePage)
        program += QByteArray("  SetMultiByteConversionCodePage(") + mode.systemCodePage + ");\n";
    program += "  writeln(DefaultSystemCodePage);\n";
    for (qsizetype slot = 0; slot < texts.size(); ++slot) {
        program += "  texte := " + quotedLiteral(texts[slot]) + ";\n"
                   "  show({$IFDEF UNICODE}UTF8Encode{$ENDIF}(texte));\n"
                   "  texte := decode(cle, _mess" + QByteArray::number(slot + 1) + ");\n"
                   "  show({$IFDEF UNICODE}UTF8Encode{$ENDIF}(texte));\n";
    }
    return program + "end.\n";
}

// Whether a literal's line, "code page, hexadecimal", holds the text as the
// strings of its code page hold it (CP_ACP being the system's). Where that
// is neither UTF-8 nor Windows-1252 the literal's bytes are the source's. A
// literal cannot show its text where a Windows-1252 source meets UTF-8
// strings, or where 16-bit strings took a source's bytes one character
// each; decode() gives the text there.
bool literalShows(const QString &line, const QString &text, Encoding source, const QString &systemCodePage)
{
    const QString label = line.section(u' ', 0, 0);
    const QString codePage = label == "0" ? systemCodePage : label;
    const QByteArray expected = codePage == "65001" ? text.toUtf8()
        : codePage == "1252"                      ? toWindows1252(text)
                                                  : encoded(text, source);
    return line.section(u' ', 1) == expected.toHex().toUpper();
}

class LiteralAndDecode : public testing::TestWithParam<LiteralCell>
{
};

TEST_P(LiteralAndDecode, DecodeGivesWhatTheLiteralGaveInEveryLocale)
{
    if (!QFileInfo(FPC_EXECUTABLE).isExecutable())
        GTEST_SKIP() << "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";
    const LiteralCell &cell = GetParam();
    const QStringList texts = literalCellTexts(cell.form);
    const auto inSource = [&](const QByteArray &utf8) {
        return cell.source == Encoding::Windows1252 ? toWindows1252(QString::fromUtf8(utf8)) : utf8;
    };
    TemporaryWorkDir dir;

    QStringList arguments{"--key", "clé", "--encoding", encodingOption(cell.form)};
    arguments += cell.taken == Taken::Unit ? QStringList{"--unit", "Secrets"} : QStringList{"--decoder"};
    const ProcessRun cli = runCli(arguments + QStringList{"--"} + texts);
    ASSERT_EQ(cli.status, 0) << cli.err.toStdString();
    QByteArray listingAndDecoder;
    if (cell.taken == Taken::Pasted)
        listingAndDecoder = cli.out.toUtf8();
    if (cell.taken == Taken::Included) {
        const QByteArray display = cli.out.toUtf8();
        const qsizetype listingEnd = display.indexOf("\n\n");
        ASSERT_GE(listingEnd, 0) << "no empty line after the listing";
        listingAndDecoder = "{$I CODE.DTA}\n" + display.mid(listingEnd + 2);
    }
    const bool unit = cell.taken == Taken::Unit;
    writeBytes("literal.pas", inSource(literalAndDecodeProgram(listingAndDecoder, texts, cell.mode, unit)));

    // A unit is compiled with the program's settings, not with what heads
    // the program's file: there the switch is the compiler's.
    QStringList fpcArguments = cell.mode.fpcArguments;
    if (cell.mode.unicodeStringsSwitch && unit)
        fpcArguments += "-Municodestrings";
    const ProcessRun fpc = run(FPC_EXECUTABLE, fpcArguments + QStringList{"-vewhn", "literal.pas"});
    ASSERT_EQ(fpc.status, 0) << fpc.out.toStdString() << fpc.err.toStdString();
    EXPECT_EQ(remarks(fpc.out), QStringList());

    for (const QStringList &environment : localeEnvironments()) {
        const QString locale = environment.isEmpty() ? QStringLiteral("LANG unset") : environment.first();
        ProcessOptions options;
        options.guardMilliseconds = 10000;
        const ProcessRun shown =
            runProcess("/usr/bin/env", QStringList{"-i"} + environment + QStringList{dir.filePath("literal")}, options);
        ASSERT_TRUE(shown.finished) << locale.toStdString();
        EXPECT_EQ(shown.status, 0) << locale.toStdString();
        const QStringList lines = shown.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1 + 2 * texts.size()) << locale.toStdString() << "\n" << shown.out.toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(locale.toStdString() + ", text " + std::to_string(i + 1));
            const QString &literal = lines[1 + 2 * i];
            const QString &decoded = lines[2 + 2 * i];
            if (literalShows(literal, texts[i], cell.source, lines[0]))
                EXPECT_EQ(decoded, literal) << "the literal's line";
            else
                EXPECT_TRUE(decoded == literal || decoded.section(u' ', 1) == texts[i].toUtf8().toHex().toUpper())
                    << "decode gives " << decoded.toStdString() << " where the literal gives " << literal.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PascalCompile, LiteralAndDecode, testing::ValuesIn(literalCells()),
                         [](const testing::TestParamInfo<LiteralCell> &info) { return testName(info.param.what.c_str()); });

// The cells above start programs under a locale that must not be installed.
TEST(LiteralAndDecodeLocales, TheLocaleNotInstalledIsNot)
{
    const ProcessRun locales = runProcess("locale", {"-a"});
    ASSERT_EQ(locales.status, 0) << locales.err.toStdString();
    const QString installed = notInstalledLocale.section(u'.', 0, 0) + u'.';
    EXPECT_FALSE(locales.out.contains(installed)) << notInstalledLocale.toStdString() << " is installed here";
}

} // namespace
