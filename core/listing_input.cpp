#include "listing_input.h"

#include "ansi_text.h"
#include "listing_error.h"

#include <algorithm>

namespace ombrelis {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw ListingError(ListingError::Kind::RefusedInput, message);
}

QByteArray checkedKey(const QString &cle)
{
    if (cle.isEmpty())
        refuse(QStringLiteral("La clé est vide"));
    const QByteArray bytes = toAnsi(cle, QStringLiteral("La clé"));
    if (bytes.size() > MaxKeyBytes)
        refuse(QStringLiteral("La clé dépasse %1 caractères").arg(MaxKeyBytes));
    return bytes;
}

QByteArray checkedMessage(const QString &mess, int n)
{
    const QString field = QStringLiteral("Le message %1").arg(n);
    // A line break would end the comment line and turn the rest into code.
    if (mess.contains(u'\n') || mess.contains(u'\r'))
        refuse(QStringLiteral("%1 contient un saut de ligne").arg(field));
    // Pascal compilers stop reading at some control characters (^Z, NUL),
    // even inside a comment; a tab is harmless.
    const auto control = std::find_if(mess.cbegin(), mess.cend(),
                                      [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    if (control != mess.cend()) {
        refuse(QStringLiteral("%1 contient un caractère de contrôle (U+%2)")
                   .arg(field, QString::number(control->unicode(), 16).toUpper().rightJustified(4, u'0')));
    }
    const QByteArray bytes = toAnsi(mess, field);
    if (bytes.size() > MaxMessageBytes)
        refuse(QStringLiteral("%1 dépasse %2 caractères").arg(field).arg(MaxMessageBytes));
    return bytes;
}

} // namespace

AnsiListingInput checkedListingInput(const QString &cle, const MessageSlots &messages)
{
    AnsiListingInput input;
    input.cle = checkedKey(cle);
    for (int slot = 0; slot < MessageSlotCount; ++slot)
        input.messages[slot] = checkedMessage(messages[slot], slot + 1);
    return input;
}

} // namespace ombrelis
