/*
 * Tells Pascal identifiers and reserved words apart and says in French why a name is too long for
 * the compiler. Reserved words are matched whatever their capitals, by lowering the name and
 * looking it up in a fixed set of small-letter words.
 */
#include "core/pascal_identifier.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ombrelis {

namespace {

bool isReservedWordInSmallLetters(const QString &word)
{
    // Built once, on the first call; every entry is in small letters, so a word must be lowered
    // before it is looked up.
    static const QSet<QString> words = {
        u"and"_s, u"array"_s, u"as"_s, u"asm"_s, u"begin"_s, u"bitpacked"_s, u"case"_s, u"class"_s, u"const"_s,
        u"constructor"_s, u"cppclass"_s, u"destructor"_s, u"dispinterface"_s, u"div"_s, u"do"_s, u"downto"_s,
        u"else"_s, u"end"_s, u"except"_s, u"exports"_s, u"file"_s, u"finalization"_s, u"finally"_s, u"for"_s,
        u"function"_s, u"generic"_s, u"goto"_s, u"if"_s, u"implementation"_s, u"in"_s, u"inherited"_s,
        u"initialization"_s, u"inline"_s, u"interface"_s, u"is"_s, u"label"_s, u"library"_s, u"mod"_s, u"nil"_s,
        u"not"_s, u"object"_s, u"of"_s, u"on"_s, u"operator"_s, u"or"_s, u"otherwise"_s, u"out"_s, u"packed"_s,
        u"procedure"_s, u"program"_s, u"property"_s, u"raise"_s, u"record"_s, u"reintroduce"_s, u"repeat"_s,
        u"resourcestring"_s, u"self"_s, u"set"_s, u"shl"_s, u"shr"_s, u"specialize"_s, u"string"_s, u"then"_s,
        u"threadvar"_s, u"to"_s, u"try"_s, u"type"_s, u"unit"_s, u"until"_s, u"uses"_s, u"var"_s, u"while"_s,
        u"with"_s, u"xor"_s
    };
    return words.contains(word);
}

} // namespace

bool isPascalIdentifier(QStringView name)
{
    // An empty name fails; the first character must be a letter or underscore, and every
    // character, the first included, must be an identifier part.
    return !name.isEmpty() && isIdentifierStart(name.front().unicode())
        && std::all_of(name.begin(), name.end(), [](QChar c) { return isIdentifierPart(c.unicode()); });
}

qsizetype identifierLength(QByteArrayView text)
{
    if (text.isEmpty() || !isIdentifierStart(quint8(text.front())))
        return 0;
    // Counts bytes up to the first one that cannot go on an identifier, so "ab1+c" gives 3; the
    // whole text counts when nothing stops it.
    return std::find_if_not(text.begin(), text.end(), [](char c) { return isIdentifierPart(quint8(c)); })
        - text.begin();
}

bool isReservedWord(QStringView name)
{
    return isReservedWordInSmallLetters(name.toString().toLower());
}

QString identifierLengthProblem(qsizetype characters)
{
    // The larger limit is checked first: 300 characters gets the declaration message, 200 the
    // lookup one, and 127 or fewer gets nothing.
    if (characters > MaxDeclaredIdentifier)
        return QStringLiteral("le compilateur n'en prend pas plus de %1").arg(MaxDeclaredIdentifier);
    if (characters > MaxFoundIdentifier)
        return QStringLiteral("le compilateur ne retrouve pas un nom de plus de %1 caractères").arg(MaxFoundIdentifier);
    return {};
}

} // namespace ombrelis
