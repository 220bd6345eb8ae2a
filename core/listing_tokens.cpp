/*
 * Wraps a PascalTokenizer so the listing parser sees one code token at a time. peek() pulls tokens
 * until a non-comment one arrives, handing each comment to the listener on the way, and holds that
 * token in m_next until take() consumes it and records its line. peekCode() also checks the held
 * token against the reading rules. refuseListing() turns any refusal into a NotAListing Failure.
 * The free helpers match words and symbols and slice source text between tokens.
 */
#include "core/listing_tokens.h"

#include "base/failure.h"
#include "core/reading_rules.h"

namespace ombrelis {

ListingTokens::ListingTokens(QByteArrayView source, CommentListener onComment)
    : m_tokenizer(source)
    , m_onComment(std::move(onComment))
{
}

const PascalToken *ListingTokens::peek()
{
    // The loop ends only once a code token is held. Comments reach the listener in source order,
    // before the token that follows them. A token already held is returned again on repeated calls
    // without reading further.
    while (!m_next) {
        std::optional<PascalToken> token = m_tokenizer.next();
        if (!token)
            return nullptr;
        if (token->kind == PascalToken::Kind::Comment)
            m_onComment(*token);
        else
            m_next = std::move(token);
    }
    return &*m_next;
}

const PascalToken *ListingTokens::peekCode()
{
    const PascalToken *token = peek();
    if (token)
        refuseUnread(*token);
    return token;
}

PascalToken ListingTokens::take()
{
    // Needs a token held by a prior peek() that returned non-null: m_next is dereferenced as it
    // stands.
    PascalToken token = std::move(*m_next);
    m_next.reset();
    // expect() uses this line when the source ends before the token it wants.
    m_lastLine = token.line;
    return token;
}

// Reads straight from the tokenizer, not through peek(), so the remaining comments never reach the
// listener and a token held in m_next is not looked at.
bool ListingTokens::endsInLineComment()
{
    // What follows one token past a unit's "end." is passed over: its
    // comments are no messages.
    while (m_tokenizer.next()) {
    }
    return m_tokenizer.endsInLineComment();
}

void refuseListing(int line, const QString &reason)
{
    throw Failure(Failure::Kind::NotAListing, reason, line);
}

void refuseUnread(const PascalToken &token)
{
    const std::optional<ReadingFact> fact = tokenFact(token);
    if (fact && verdictOf(*fact) == ReadingVerdict::Refused)
        refuseListing(token.line, tokenMessage(token));
}

bool isWord(const PascalToken &token, QByteArrayView word)
{
    return token.kind == PascalToken::Kind::Identifier && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

QByteArrayView identifierName(const PascalToken &token)
{
    // "&" lets a reserved word serve as a name. isWord compares the raw text, so "&const" never
    // counts as the word const, while here the "&" is dropped.
    return token.text.startsWith('&') ? token.text.sliced(1) : token.text;
}

bool isSymbol(const PascalToken *token, QByteArrayView symbol)
{
    return token && token->kind == PascalToken::Kind::Symbol && token->text == symbol;
}

QByteArrayView sourceBetween(const PascalToken &first, const PascalToken &last)
{
    // Built from the two tokens' data pointers, so the view spans everything between them, spaces
    // and comments included. It only holds text when both lie in one source buffer, first before
    // last.
    return QByteArrayView(first.text.data(), last.text.data() + last.text.size());
}

} // namespace ombrelis
