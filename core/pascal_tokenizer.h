#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace ombrelis {

// What a compiler makes of a string constant such as 'ab'#13'cd': quoted
// runs and character constants side by side, with no blank between them.
struct PascalString
{
    // The bytes, as a compiler that takes the source byte for byte reads
    // them (Free Pascal without -FcUTF8, Delphi up to 2007).
    QByteArray bytes;
    // False when a character constant stands for no byte: #300, # alone.
    bool complete = true;
    // Bytes past 127 between apostrophes: a compiler that reads its source
    // as UTF-8 does not read them as they are.
    bool rawBeyondAscii = false;
    // A byte 0 between apostrophes, which compilers read as a space.
    bool zeroQuoted = false;
    // The first character constant written with more digits than a byte
    // takes (#0195, #$00C3): the compiler reads it as a Unicode character,
    // and the whole constant as Unicode text.
    QByteArrayView unicodeCharacter;
};

struct PascalNumber
{
    int base = 10; // 10, 16 ($41), 2 (%1000001) or 8 (&101)
    bool integer = true; // false for a real (1.5, 1e3) or a prefix alone ($)
    std::optional<quint64> value; // an integer's, when it fits in 64 bits
};

struct PascalToken
{
    enum class Kind {
        Identifier,
        Number,
        String,
        Symbol,     // ; = : , ( ) [ ] .. := and the like
        Comment,    // // …, { … } or (* … *)
        Directive,  // {$…} or (*$…*)
        Unreadable, // see problem
    };
    // Why the compiler does not read an Unreadable token as it looks.
    enum class Problem {
        None,
        IllegalCharacter,
        OpenString,
        OpenComment,
        NestedComment,
        EndOfFileMark,
        ZeroAfterName,
    };

    Kind kind = Kind::Symbol;
    QByteArrayView text; // as the source writes it, a view into it
    int line = 1;        // from 1: CR LF, CR and LF each end a line
    int column = 1;      // from 1, in bytes
    // No code stands before it on its line: only blanks, and comments
    // that no code stands before either.
    bool startsLine = true;
    Problem problem = Problem::None;
    PascalString string; // a String's
    PascalNumber number; // a Number's
};

// The problem of an Unreadable token, in French.
QString problemText(const PascalToken &token);

// Reads Pascal source as Free Pascal's scanner does, one token at a time.
// The source must outlive the tokens, which look into it. Blanks are what
// the compiler passes over (space, tab, line ends, vertical tab, form
// feed, byte 0); a byte it stops at (another control, one past 127, a
// stray "}") is an Unreadable token, and so are a comment opened inside
// one of its own kind, which modes read in different ways, and a byte 0
// that makes the compiler skip the byte after a name. Reading ends at a
// byte 26 (^Z), where compilers stop: with no token where only blanks
// follow it, as an Unreadable token elsewhere; and after a comment left
// open.
class PascalTokenizer
{
public:
    explicit PascalTokenizer(QByteArrayView source);

    // The next token, nothing past the end.
    std::optional<PascalToken> next();
    // Once next() gives nothing: the source ends in a "//" comment with no
    // line end after it, which, included in another, goes on over the rest
    // of the line that includes it.
    bool endsInLineComment() const;

private:
    std::optional<PascalToken> readToken();
    char at(qsizetype offset) const;
    void advance(qsizetype count = 1);
    void skipBlanks();
    void stopAtEndOfFileMark(PascalToken &token);
    bool zeroSkipsAByte() const;
    bool endsTheFile() const;

    void readComment(const char *close, PascalToken &token);
    void readLineComment(PascalToken &token);
    void readIdentifier(PascalToken &token, qsizetype prefix);
    void readString(PascalToken &token);
    bool readQuotedRun(PascalToken &token);
    void readCharacterConstant(PascalString &string);
    void readNumber(PascalToken &token);
    bool readRealPart();
    void readSymbol(PascalToken &token);

    QByteArrayView m_source;
    qsizetype m_position = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;
    bool m_codeOnLine = false;
    bool m_afterName = false; // the last token read is a name
    bool m_lastIsLineComment = false;
    bool m_endsWithLineEnd = false;
};

// Every token of a source, in order.
QList<PascalToken> pascalTokens(QByteArrayView source);

} // namespace ombrelis
