#pragma once

#include "core/pascal_tokenizer.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace ombrelis {

// The tokens of a listing as its parser takes them, one ahead: comments
// go to a listener on the way, and the parser asks for code where the
// grammar wants it.
class ListingTokens
{
public:
    using CommentListener = std::function<void(const PascalToken &comment)>;

    ListingTokens(QByteArrayView source, CommentListener onComment);

    // The next token but comments; nothing at the end.
    const PascalToken *peek();
    // The same, refusing what a compiler reads otherwise than it looks.
    const PascalToken *peekCode();
    // Takes the token peek() gave.
    PascalToken take();
    // Takes the next code token when it matches, else refuses the listing
    // for reason on line, or where that token stands when line is 0.
    template<typename Matches>
    PascalToken expect(Matches matches, const QString &reason, int line = 0);
    // Whether the source ends in a "//" comment with no line end after it,
    // once what is left is passed over.
    bool endsInLineComment();
    // The line of the last token taken, 0 before any.
    int lastLine() const { return m_lastLine; }

private:
    PascalTokenizer m_tokenizer;
    CommentListener m_onComment;
    std::optional<PascalToken> m_next;
    int m_lastLine = 0;
};

// Throws the NotAListing Failure of a listing's line.
[[noreturn]] void refuseListing(int line, const QString &reason);

// Refuses a token whose reading the rules refuse: an Unreadable one, and a
// compiler directive, which only the decode() of a unit may hold.
void refuseUnread(const PascalToken &token);

template<typename Matches>
PascalToken ListingTokens::expect(Matches matches, const QString &reason, int line)
{
    const PascalToken *token = peekCode();
    if (!token || !matches(*token))
        refuseListing(line != 0 ? line : token ? token->line : m_lastLine, reason);
    return take();
}

// A reserved word as written, never an escaped name such as "&const".
bool isWord(const PascalToken &token, QByteArrayView word);
// What an identifier names: "&_m" names "_m", as "_m" does.
QByteArrayView identifierName(const PascalToken &token);
bool isSymbol(const PascalToken *token, QByteArrayView symbol);

// The source's text from the first token to the last.
QByteArrayView sourceBetween(const PascalToken &first, const PascalToken &last);

} // namespace ombrelis
