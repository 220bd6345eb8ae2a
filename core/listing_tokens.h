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

// Refuses an Unreadable token with its problem, and a compiler directive,
// which only the decode() of a unit may hold.
void refuseUnread(const PascalToken &token);

// A reserved word as written, never an escaped name such as "&const".
bool isWord(const PascalToken &token, QByteArrayView word);
// What an identifier names: "&_m" names "_m", as "_m" does.
QByteArrayView identifierName(const PascalToken &token);
bool isSymbol(const PascalToken *token, QByteArrayView symbol);

// The source's text from the first token to the last.
QByteArrayView sourceBetween(const PascalToken &first, const PascalToken &last);

} // namespace ombrelis
