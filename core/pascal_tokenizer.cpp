#include "core/pascal_tokenizer.h"

#include "core/pascal_identifier.h"
#include "core/reading_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace ombrelis {

namespace {

constexpr char EndOfFileMark = '\x1a';

// A byte 0 too: the compiler reads it as a space.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a digit in bases up to 16, -1 for any other byte.
int digitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The most digits a character constant has while it stands for a byte.
int byteDigits(int base)
{
    return base == 16 ? 2 : 3;
}

constexpr std::array TwoByteSymbols = {"..", ":=", "<=", ">=", "<>", "(.", ".)"};
constexpr QByteArrayView OneByteSymbols = "+-*/=<>[].,():;^@";

} // namespace

QString problemText(const PascalToken &token)
{
    return token.kind == PascalToken::Kind::Unreadable ? tokenMessage(token) : QString();
}

PascalTokenizer::PascalTokenizer(QByteArrayView source)
    : m_source(source)
    , m_endsWithLineEnd(source.endsWith('\n') || source.endsWith('\r'))
{
}

std::optional<PascalToken> PascalTokenizer::next()
{
    std::optional<PascalToken> token = readToken();
    if (token)
        m_lastIsLineComment = token->kind == PascalToken::Kind::Comment && token->text.startsWith("//");
    return token;
}

bool PascalTokenizer::endsInLineComment() const
{
    return m_lastIsLineComment && !m_endsWithLineEnd;
}

char PascalTokenizer::at(qsizetype offset) const
{
    const qsizetype i = m_position + offset;
    return i < m_source.size() ? m_source[i] : '\0';
}

void PascalTokenizer::advance(qsizetype count)
{
    for (; count > 0; --count) {
        const char c = m_source[m_position++];
        // CR LF is one line end, counted at its LF.
        if (c == '\n' || (c == '\r' && at(0) != '\n')) {
            ++m_line;
            m_lineStart = m_position;
            m_codeOnLine = false;
        }
    }
}

void PascalTokenizer::skipBlanks()
{
    while (m_position < m_source.size() && isBlank(m_source[m_position]))
        advance();
}

// The token becomes the end-of-file mark the reading stands on, and the
// reading ends there, as the compiler's does.
void PascalTokenizer::stopAtEndOfFileMark(PascalToken &token)
{
    token.kind = PascalToken::Kind::Unreadable;
    token.problem = PascalToken::Problem::EndOfFileMark;
    token.line = m_line;
    token.column = int(m_position - m_lineStart) + 1;
    token.text = m_source.sliced(m_position, 1);
    m_source = m_source.first(m_position);
}

// After a name the compiler passes over a byte 0 and the byte after it:
// harmless where that byte is a blank, another text where it is not.
bool PascalTokenizer::zeroSkipsAByte() const
{
    return m_afterName && at(0) == '\0' && m_position + 1 < m_source.size() && !isBlank(at(1));
}

// A ^Z with nothing but blanks after it ends the file, as older editors
// ended theirs: the compiler leaves nothing unread.
bool PascalTokenizer::endsTheFile() const
{
    const QByteArrayView rest = m_source.sliced(m_position + 1);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return isBlank(c) || c == EndOfFileMark; });
}

std::optional<PascalToken> PascalTokenizer::readToken()
{
    const bool zeroSkips = zeroSkipsAByte();
    m_afterName = false;
    if (!zeroSkips)
        skipBlanks();
    if (m_position >= m_source.size())
        return std::nullopt;
    PascalToken token;
    token.line = m_line;
    token.column = int(m_position - m_lineStart) + 1;
    token.startsLine = !m_codeOnLine;
    const qsizetype start = m_position;
    const char c = m_source[m_position];
    if (zeroSkips) {
        token.kind = PascalToken::Kind::Unreadable;
        token.problem = PascalToken::Problem::ZeroAfterName;
        advance();
        token.text = m_source.sliced(start, 1);
        m_codeOnLine = true;
        return token;
    }
    if (c == EndOfFileMark) {
        if (endsTheFile()) {
            m_source = m_source.first(m_position);
            return std::nullopt;
        }
        stopAtEndOfFileMark(token);
        return token;
    }
    if (c == '{')
        readComment("}", token);
    else if (c == '(' && at(1) == '*')
        readComment("*)", token);
    else if (c == '/' && at(1) == '/')
        readLineComment(token);
    else if (c == '\'' || c == '#')
        readString(token);
    else if (c == '&' && isIdentifierStart(quint8(at(1))))
        readIdentifier(token, 1); // an escaped word: &begin
    else if (isDigit(c) || c == '$' || c == '%' || c == '&')
        readNumber(token);
    else if (isIdentifierStart(quint8(c)))
        readIdentifier(token, 0);
    else
        readSymbol(token);
    if (token.problem != PascalToken::Problem::EndOfFileMark)
        token.text = m_source.sliced(start, m_position - start);
    // A comment leaves its last line as its first was: with code where
    // code stood before it.
    m_codeOnLine = token.kind != PascalToken::Kind::Comment || m_codeOnLine || !token.startsLine;
    return token;
}

void PascalTokenizer::readComment(const char *close, PascalToken &token)
{
    const qsizetype closeSize = qsizetype(std::strlen(close));
    const qsizetype open = closeSize == 1 ? 1 : 2;
    const QByteArrayView opening = m_source.sliced(m_position, open);
    token.kind = at(open) == '$' ? PascalToken::Kind::Directive : PascalToken::Kind::Comment;
    advance(open);
    while (m_position < m_source.size()) {
        const char c = m_source[m_position];
        if (c == EndOfFileMark)
            return stopAtEndOfFileMark(token);
        if (m_source.sliced(m_position).startsWith(QByteArrayView(close, closeSize))) {
            advance(closeSize);
            return;
        }
        if (m_source.sliced(m_position).startsWith(opening)) {
            // The default and objfpc modes nest a comment in one of its own
            // kind, the others do not: nothing after it is read alike. One
            // of the other kind is text in every mode.
            token.kind = PascalToken::Kind::Unreadable;
            token.problem = PascalToken::Problem::NestedComment;
            m_source = m_source.first(m_position);
            return;
        }
        advance();
    }
    token.kind = PascalToken::Kind::Unreadable;
    token.problem = PascalToken::Problem::OpenComment;
}

void PascalTokenizer::readLineComment(PascalToken &token)
{
    token.kind = PascalToken::Kind::Comment;
    while (m_position < m_source.size() && !isLineEnd(m_source[m_position])) {
        if (m_source[m_position] == EndOfFileMark)
            return stopAtEndOfFileMark(token);
        advance();
    }
}

void PascalTokenizer::readIdentifier(PascalToken &token, qsizetype prefix)
{
    token.kind = PascalToken::Kind::Identifier;
    advance(prefix + identifierLength(m_source.sliced(m_position + prefix)));
    m_afterName = true;
}

void PascalTokenizer::readString(PascalToken &token)
{
    token.kind = PascalToken::Kind::String;
    for (;;) {
        if (at(0) == '\'') {
            if (!readQuotedRun(token))
                return;
        } else if (at(0) == '#') {
            readCharacterConstant(token.string);
        } else {
            return;
        }
    }
}

bool PascalTokenizer::readQuotedRun(PascalToken &token)
{
    PascalString &string = token.string;
    advance();
    for (;;) {
        if (m_position >= m_source.size() || isLineEnd(m_source[m_position])) {
            token.kind = PascalToken::Kind::Unreadable;
            token.problem = PascalToken::Problem::OpenString;
            return false;
        }
        const char c = m_source[m_position];
        if (c == EndOfFileMark) {
            stopAtEndOfFileMark(token);
            return false;
        }
        if (c == '\'') {
            advance();
            if (at(0) != '\'')
                return true;
        } else if (c == '\0') {
            string.zeroQuoted = true;
            string.bytes += ' ';
            advance();
            continue;
        }
        string.rawBeyondAscii = string.rawBeyondAscii || quint8(c) > 127;
        string.bytes += c;
        advance();
    }
}

void PascalTokenizer::readCharacterConstant(PascalString &string)
{
    const qsizetype start = m_position;
    const int base = at(1) == '$' ? 16 : 10;
    advance(base == 16 ? 2 : 1);
    int digits = 0;
    uint value = 0;
    for (int digit = digitValue(at(0)); digit >= 0 && digit < base; digit = digitValue(at(0))) {
        // Past 255 it is no byte; the count stops before any overflow.
        value = std::min(value * uint(base) + uint(digit), 256u);
        ++digits;
        advance();
    }
    if (digits > byteDigits(base)) {
        if (string.unicodeCharacter.isEmpty())
            string.unicodeCharacter = m_source.sliced(start, m_position - start);
    } else if (digits == 0 || value > 255) {
        string.complete = false;
    } else {
        string.bytes += char(value);
    }
}

void PascalTokenizer::readNumber(PascalToken &token)
{
    token.kind = PascalToken::Kind::Number;
    PascalNumber &number = token.number;
    const char prefix = at(0);
    number.base = prefix == '$' ? 16 : prefix == '%' ? 2 : prefix == '&' ? 8 : 10;
    if (number.base != 10)
        advance();
    const qsizetype digitsStart = m_position;
    quint64 value = 0;
    bool fits = true;
    for (int digit = digitValue(at(0)); digit >= 0 && digit < number.base; digit = digitValue(at(0))) {
        if (value > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(number.base))
            fits = false;
        else
            value = value * quint64(number.base) + quint64(digit);
        advance();
    }
    if (m_position == digitsStart || (number.base == 10 && readRealPart())) {
        number.integer = false;
        return;
    }
    if (fits)
        number.value = value;
}

// Reads what follows a decimal number's digits in a real: a fraction
// (".5", though not the ".." of a range) and an exponent ("e3", "E-2").
bool PascalTokenizer::readRealPart()
{
    bool real = false;
    if (at(0) == '.' && isDigit(at(1))) {
        advance();
        while (isDigit(at(0)))
            advance();
        real = true;
    }
    const qsizetype sign = at(1) == '+' || at(1) == '-' ? 1 : 0;
    if ((at(0) == 'e' || at(0) == 'E') && isDigit(at(1 + sign))) {
        advance(1 + sign);
        while (isDigit(at(0)))
            advance();
        real = true;
    }
    return real;
}

void PascalTokenizer::readSymbol(PascalToken &token)
{
    token.kind = PascalToken::Kind::Symbol;
    for (const char *symbol : TwoByteSymbols) {
        if (at(0) == symbol[0] && at(1) == symbol[1])
            return advance(2);
    }
    if (!OneByteSymbols.contains(at(0))) {
        token.kind = PascalToken::Kind::Unreadable;
        token.problem = PascalToken::Problem::IllegalCharacter;
    }
    advance();
}

QList<PascalToken> pascalTokens(QByteArrayView source)
{
    QList<PascalToken> tokens;
    PascalTokenizer tokenizer(source);
    while (std::optional<PascalToken> token = tokenizer.next())
        tokens.append(*token);
    return tokens;
}

} // namespace ombrelis
