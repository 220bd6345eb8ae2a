#include "core/listing_values.h"

#include <algorithm>
#include <limits>

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

PascalString checkedString(const PascalString &string, const QString &what, int line)
{
    if (string.zeroQuoted)
        refuseListing(line, QStringLiteral("%1 contient un octet 0 entre apostrophes, que le compilateur lit comme une "
                                           "espace")
                                .arg(what));
    if (!string.unicodeCharacter.isEmpty())
        refuseListing(line, QStringLiteral("%1 écrit « %2 » : un caractère écrit avec plus de trois chiffres (deux en "
                                           "hexadécimal) est lu par le compilateur comme un caractère Unicode, et "
                                           "toute la chaîne avec lui, non comme un octet")
                                .arg(what, QString::fromLatin1(string.unicodeCharacter)));
    if (!string.complete)
        refuseListing(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
    return string;
}

// Why a value is not one string, as close to what its writer meant as can
// be told. closed: the value ends with a ";".
[[noreturn]] void refuseStringValue(const QList<PascalToken> &value, bool closed, const QString &what, int line)
{
    const auto any = [&](auto matches) { return std::any_of(value.cbegin(), value.cend(), matches); };
    if (any([](const PascalToken &token) { return isSymbol(&token, "+"); }))
        refuseListing(line, QStringLiteral("%1 joint des chaînes par « + », ce qui n'est pas lu ici").arg(what));
    // Raw bytes with an apostrophe among them: the string ends at it, and
    // one more is left open.
    const bool openedAgain = any([&](const PascalToken &token) {
        return token.problem == PascalToken::Problem::OpenString && token.line == value.front().line;
    });
    if (!value.isEmpty() && value.front().kind == Kind::String && openedAgain)
        refuseListing(line, QStringLiteral("%1 contient une apostrophe seule entre ses apostrophes : le compilateur "
                                           "ne la lit pas ainsi")
                                .arg(what));
    for (const PascalToken &token : value)
        refuseUnread(token);
    if (!closed)
        refuseListing(line, QStringLiteral("la déclaration de %1 ne finit pas par « ; »").arg(what));
    refuseListing(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
}

// The tokens of one value of a byte array, up to the "," or ")" after it.
QList<PascalToken> valueItem(ListingTokens &tokens)
{
    QList<PascalToken> item;
    for (const PascalToken *token = tokens.peekCode();
         token && !isSymbol(token, ",") && !isSymbol(token, ")") && !isSymbol(token, ";"); token = tokens.peekCode())
        item.append(tokens.take());
    return item;
}

// A byte array's value: decimal or $hexadecimal, as this tool writes them
// and as every Pascal compiler reads them.
char byteValue(const QList<PascalToken> &item, const QString &what, int line)
{
    const QString text = item.isEmpty() ? QString() : QString::fromLatin1(sourceBetween(item.front(), item.back()));
    const PascalNumber *number = item.isEmpty() || item.front().kind != Kind::Number ? nullptr : &item.front().number;
    if (number && (number->base == 2 || number->base == 8))
        refuseListing(line, QStringLiteral("la valeur « %1 » de %2 n'est pas lue : seules les décimales et les "
                                           "hexadécimales ($A9) le sont")
                                .arg(text, what));
    if (item.size() != 1 || !number || !number->integer)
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
    QList<PascalToken> value;
    bool closed = false;
    while (!closed && tokens.peek()) {
        closed = isSymbol(tokens.peek(), ";");
        value.append(tokens.take());
    }
    if (closed && value.size() == 2 && value.front().kind == Kind::String)
        return checkedString(value.front().string, what, line);
    refuseStringValue(value, closed, what, line);
}

QByteArray readByteArray(ListingTokens &tokens, const PascalToken &name, const QString &what)
{
    const auto expect = [&](auto matches) {
        const PascalToken *token = tokens.peekCode();
        if (!token || !matches(*token))
            refuseListing(name.line, declarationNotRead(name));
        return tokens.take();
    };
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
        const QList<PascalToken> item = valueItem(tokens);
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
