#include "core/listing_values.h"

#include "core/reading_rules.h"

#include <limits>
#include <optional>

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

// The string, unless the rules refuse something it holds.
PascalString checkedString(const PascalString &string, const QString &what, int line)
{
    for (const ReadingFact fact : stringFacts(string)) {
        if (verdictOf(fact) != ReadingVerdict::Refused)
            continue;
        const QString written = QString::fromLatin1(string.unicodeCharacter);
        refuseListing(line, fact == ReadingFact::UnicodeCharacter ? readingMessage(fact, {what, written})
                                                                  : readingMessage(fact, {what}));
    }
    return string;
}

// What the tokens of a string constant's value hold, up to its ";": kept
// as they pass, so that a value of any length takes no more memory.
struct StringValue
{
    std::optional<PascalToken> first;
    qsizetype count = 0;
    bool closed = false;      // a ";" ends it
    bool joined = false;      // a "+" stands among its tokens
    bool openedAgain = false; // a string left open on the line of the first
    std::optional<PascalToken> unread; // the first a compiler reads otherwise than it looks

    void add(const PascalToken &token)
    {
        if (!first)
            first = token;
        ++count;
        joined = joined || isSymbol(&token, "+");
        openedAgain = openedAgain || (token.problem == PascalToken::Problem::OpenString && token.line == first->line);
        if (!unread && (token.kind == Kind::Unreadable || token.kind == Kind::Directive))
            unread = token;
    }
};

// Why a value is not one string, as close to what its writer meant as can
// be told.
[[noreturn]] void refuseStringValue(const StringValue &value, const QString &what, int line)
{
    if (value.joined)
        refuseListing(line, QStringLiteral("%1 joint des chaînes par « + », ce qui n'est pas lu ici").arg(what));
    // Raw bytes with an apostrophe among them: the string ends at it, and
    // one more is left open.
    if (value.first && value.first->kind == Kind::String && value.openedAgain)
        refuseListing(line, QStringLiteral("%1 contient une apostrophe seule entre ses apostrophes : le compilateur "
                                           "ne la lit pas ainsi")
                                .arg(what));
    if (value.unread)
        refuseUnread(*value.unread);
    if (!value.closed)
        refuseListing(line, QStringLiteral("la déclaration de %1 ne finit pas par « ; »").arg(what));
    refuseListing(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
}

// One value of a byte array, up to the "," or ")" after it: its first and
// last tokens and how many there are.
struct ValueItem
{
    std::optional<PascalToken> first;
    std::optional<PascalToken> last;
    qsizetype count = 0;
};

ValueItem valueItem(ListingTokens &tokens)
{
    ValueItem item;
    for (const PascalToken *token = tokens.peekCode();
         token && !isSymbol(token, ",") && !isSymbol(token, ")") && !isSymbol(token, ";"); token = tokens.peekCode()) {
        item.last = tokens.take();
        if (!item.first)
            item.first = item.last;
        ++item.count;
    }
    return item;
}

// A byte array's value: decimal or $hexadecimal, as this tool writes them
// and as every Pascal compiler reads them.
char byteValue(const ValueItem &item, const QString &what, int line)
{
    const QString text = item.first ? QString::fromLatin1(sourceBetween(*item.first, *item.last)) : QString();
    const PascalNumber *number = item.first && item.first->kind == Kind::Number ? &item.first->number : nullptr;
    if (number && (number->base == 2 || number->base == 8))
        refuseListing(line, QStringLiteral("la valeur « %1 » de %2 n'est pas lue : seules les décimales et les "
                                           "hexadécimales ($A9) le sont")
                                .arg(text, what));
    if (item.count != 1 || !number || !number->integer)
        refuseListing(line, QStringLiteral("la valeur « %1 » de %2 n'est pas un nombre").arg(text, what));
    if (!number->value || *number->value > 255)
        refuseListing(line, QStringLiteral("la valeur %1 de %2 n'est pas un octet (0 à 255)").arg(text, what));
    return char(*number->value);
}

// The bounds a byte array declares, against the values it gives.
void checkBounds(const QByteArray &bytes, const PascalToken &low, const PascalToken &high, const QString &what,
                 int line)
{
    const auto inReach = [](const PascalToken &bound) {
        return bound.number.value && *bound.number.value <= quint64(std::numeric_limits<qint64>::max());
    };
    if (!inReach(low) || !inReach(high))
        refuseListing(line, QStringLiteral("les bornes de %1 (array[%2..%3]) sont hors de portée")
                                .arg(what, QString::fromLatin1(low.text), QString::fromLatin1(high.text)));
    const quint64 first = *low.number.value;
    const quint64 last = *high.number.value;
    if (last < first || last - first != quint64(bytes.size() - 1)) {
        refuseListing(line, QStringLiteral("%1 déclare %2 valeur(s) (array[%3..%4]) et en donne %5")
                                .arg(what)
                                .arg(last < first ? QStringLiteral("0") : QString::number(last - first + 1))
                                .arg(QString::fromLatin1(low.text), QString::fromLatin1(high.text))
                                .arg(bytes.size()));
    }
}

} // namespace

PascalString readStringValue(ListingTokens &tokens, const QString &what, int line)
{
    StringValue value;
    while (!value.closed && tokens.peek()) {
        value.closed = isSymbol(tokens.peek(), ";");
        if (value.closed)
            tokens.take();
        else
            value.add(tokens.take());
    }
    if (value.closed && value.count == 1 && value.first->kind == Kind::String)
        return checkedString(value.first->string, what, line);
    refuseStringValue(value, what, line);
}

QByteArray readByteArray(ListingTokens &tokens, const PascalToken &name, const QString &what)
{
    const QString notRead = declarationNotRead(name);
    const auto expect = [&](auto matches) { return tokens.expect(matches, notRead, name.line); };
    const auto word = [&](QByteArrayView text) { expect([&](const PascalToken &t) { return isWord(t, text); }); };
    const auto symbol = [&](QByteArrayView text) {
        return expect([&](const PascalToken &t) { return isSymbol(&t, text); });
    };
    const auto bound = [&] {
        return expect([](const PascalToken &t) {
            return t.kind == Kind::Number && t.number.base == 10 && t.number.integer;
        });
    };
    word("array");
    symbol("[");
    const PascalToken low = bound();
    symbol("..");
    const PascalToken high = bound();
    symbol("]");
    word("of");
    word("Byte");
    symbol("=");
    symbol("(");
    QByteArray bytes;
    for (bool more = true; more;) {
        const ValueItem item = valueItem(tokens);
        const PascalToken after = expect([](const PascalToken &t) { return isSymbol(&t, ",") || isSymbol(&t, ")"); });
        more = isSymbol(&after, ",");
        bytes += byteValue(item, what, name.line);
    }
    symbol(";");
    checkBounds(bytes, low, high, what, name.line);
    return bytes;
}

QString declarationNotRead(const PascalToken &name)
{
    return QStringLiteral("la déclaration de %1 n'est pas lue : seules « NOM = 'texte'#n; » et « NOM : "
                          "array[0..N] of Byte = (n, …); » le sont")
        .arg(QString::fromLatin1(name.text));
}

} // namespace ombrelis
