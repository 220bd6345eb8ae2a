#include "core/unit_recognition.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "core/listing_parser.h"
#include "core/listing_tokens.h"
#include "core/pascal_tokenizer.h"

#include <QList>

#include <optional>

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

// The tokens a compiler reads, comments aside, one after the other.
class CodeTokens
{
public:
    explicit CodeTokens(QByteArrayView source)
    {
        for (const PascalToken &token : pascalTokens(source)) {
            if (token.kind != Kind::Comment)
                m_tokens.append(token);
        }
    }

    // The next token, nothing at the end.
    const PascalToken *peek() const { return m_next < m_tokens.size() ? &m_tokens[m_next] : nullptr; }

    // Takes the next token when it is the word given.
    bool takeWord(QByteArrayView word) { return takeIf(peek() && isWord(*peek(), word)); }
    bool takeSymbol(QByteArrayView symbol) { return takeIf(isSymbol(peek(), symbol)); }
    bool takeDirective() { return takeIf(peek() && peek()->kind == Kind::Directive); }

    // The next token's text when it is a name, taken.
    std::optional<QByteArrayView> takeName()
    {
        if (!peek() || peek()->kind != Kind::Identifier)
            return std::nullopt;
        return m_tokens[m_next++].text;
    }

    void skip() { ++m_next; }

private:
    bool takeIf(bool matches)
    {
        if (matches)
            ++m_next;
        return matches;
    }

    QList<PascalToken> m_tokens;
    qsizetype m_next = 0;
};

// Each version set its switches, if any, and decode()'s heading chose its
// form with directives: between the declarations, they are passed over.
void skipDirectives(CodeTokens &tokens)
{
    while (tokens.takeDirective()) {
    }
}

bool readsUnitHead(CodeTokens &tokens, const QString &name)
{
    if (!tokens.takeWord("unit"))
        return false;
    const std::optional<QByteArrayView> unitName = tokens.takeName();
    if (!unitName || QString::fromLatin1(*unitName).compare(name, Qt::CaseInsensitive) != 0
        || !tokens.takeSymbol(";"))
        return false;
    skipDirectives(tokens);
    return tokens.takeWord("interface") && tokens.peek() && isWord(*tokens.peek(), "CONST");
}

bool endsListing(const PascalToken &token)
{
    return token.kind == Kind::Directive || isWord(token, "function") || isWord(token, "implementation");
}

// The listing from "CONST" to what follows its last constant, read as a
// listing is: the names of the messages whose constants it declares.
std::optional<QList<QByteArray>> readListingConstants(CodeTokens &tokens, QByteArrayView source)
{
    const char *start = tokens.peek()->text.data();
    while (tokens.peek() && !endsListing(*tokens.peek()))
        tokens.skip();
    const char *end = tokens.peek() ? tokens.peek()->text.data() : source.data() + source.size();
    try {
        QList<QByteArray> names;
        for (const ParsedEntry &entry : parseListing(QByteArray(start, end - start)).entries) {
            if (entry.constant)
                names << entry.name;
        }
        return names;
    } catch (const Failure &) {
        return std::nullopt;
    }
}

bool isDeclaredFunction(QByteArrayView name, const QList<QByteArray> &messageNames)
{
    if (name.compare("decode", Qt::CaseInsensitive) == 0)
        return true;
    for (const QByteArray &message : messageNames) {
        if (name.compare(message, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "(NAMES : TYPE; ...)" as decode() takes its parameters.
bool readParameters(CodeTokens &tokens)
{
    if (!tokens.takeSymbol("("))
        return true;
    while (tokens.peek() && !isSymbol(tokens.peek(), ")")) {
        const PascalToken &token = *tokens.peek();
        if (token.kind != Kind::Identifier && !isSymbol(&token, ",") && !isSymbol(&token, ":")
            && !isSymbol(&token, ";"))
            return false;
        tokens.skip();
    }
    return tokens.takeSymbol(")");
}

// "Function NAME(...) : TYPE;", of decode() or of a message.
bool readFunctionHeading(CodeTokens &tokens, const QList<QByteArray> &messageNames, bool &declaresDecode)
{
    const std::optional<QByteArrayView> name = tokens.takeName();
    if (!name || !isDeclaredFunction(*name, messageNames) || !readParameters(tokens) || !tokens.takeSymbol(":")
        || !tokens.takeName() || !tokens.takeSymbol(";"))
        return false;
    declaresDecode = declaresDecode || name->compare("decode", Qt::CaseInsensitive) == 0;
    return true;
}

// What the interface declares after the listing, up to "implementation".
bool readsFunctionHeadings(CodeTokens &tokens, const QList<QByteArray> &messageNames)
{
    bool declaresDecode = false;
    for (;;) {
        skipDirectives(tokens);
        if (tokens.takeWord("implementation"))
            return declaresDecode;
        if (!tokens.takeWord("function") || !readFunctionHeading(tokens, messageNames, declaresDecode))
            return false;
    }
}

// A unit cut short has no "end.": what follows it is no concern.
bool reachesEnd(CodeTokens &tokens)
{
    while (const PascalToken *token = tokens.peek()) {
        if (token->kind == Kind::Unreadable)
            return false;
        const bool end = isWord(*token, "end");
        tokens.skip();
        if (end && tokens.takeSymbol("."))
            return true;
    }
    return false;
}

} // namespace

bool isUnitWrittenByOmbrelis(const QByteArray &bytes, const QString &name)
{
    const QByteArray source = withoutByteOrderMark(bytes);
    CodeTokens tokens(source);
    if (!readsUnitHead(tokens, name))
        return false;
    const std::optional<QList<QByteArray>> messageNames = readListingConstants(tokens, source);
    return messageNames && readsFunctionHeadings(tokens, *messageNames) && reachesEnd(tokens);
}

} // namespace ombrelis
