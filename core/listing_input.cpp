#include "core/listing_input.h"

#include "base/failure.h"

#include <algorithm>

namespace ombrelis {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw Failure(Failure::Kind::RefusedInput, message);
}

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// A line break would end the comment line and turn the rest into code;
// Pascal compilers stop reading at some control characters (^Z, NUL), even
// inside a comment. A tab is harmless.
void refuseBreaksAndControls(const QString &text, const QString &label)
{
    const QList<uint> codePoints = text.toUcs4();
    if (std::any_of(codePoints.cbegin(), codePoints.cend(), isLineBreak))
        refuse(QStringLiteral("%1 contient un saut de ligne").arg(label));
    const auto control = std::find_if(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        return c != u'\t' && QChar::category(c) == QChar::Other_Control;
    });
    if (control != codePoints.cend())
        refuse(QStringLiteral("%1 contient un caractère de contrôle (%2)").arg(label, codePointName(*control)));
}

// A program of 16-bit strings gets "?" for U+FFFE and U+FFFF; no text to
// exchange holds any noncharacter.
void refuseNonCharacters(const QString &text, const QString &label)
{
    if (const std::optional<char32_t> nonCharacter = firstNonCharacter(text))
        refuse(QStringLiteral("%1 contient %2, un non-caractère d'Unicode, que decode ne rend pas tel quel")
                   .arg(label, codePointName(*nonCharacter)));
}

// A character typed as a letter and a combining accent ("e" then U+0301) is
// the one character the user sees, where the form holds no combining
// accent: the key in every form, each text of the Windows-1252 form. The
// UTF-8 forms keep a text's characters as typed.
QString composed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QByteArray checkedMessage(const PlainMessage &message, TextEncoding encoding)
{
    const QString text = encoding == TextEncoding::Windows1252 ? composed(message.text) : message.text;
    refuseBreaksAndControls(text, message.label());
    const QByteArray bytes = encodeText(text, encoding, message.label());
    refuseNonCharacters(text, message.label());
    if (bytes.size() <= MaxMessageBytes)
        return bytes;
    if (encoding == TextEncoding::Utf8)
        refuse(QStringLiteral("%1 dépasse %2 octets en UTF-8").arg(message.label()).arg(MaxMessageBytes));
    refuse(QStringLiteral("%1 dépasse %2 caractères").arg(message.label()).arg(MaxMessageBytes));
}

QByteArray checkedKey(const QString &cle, TextEncoding encoding)
{
    const QString label = QStringLiteral("La clé");
    if (cle.isEmpty())
        refuse(QStringLiteral("La clé est vide"));
    if (cle.toUcs4().size() > MaxKeyCharacters)
        refuse(QStringLiteral("La clé dépasse %1 caractères").arg(MaxKeyCharacters));
    refuseBreaksAndControls(cle, label);
    return encodeText(cle, encoding, label);
}

} // namespace

QString fileLineLabel(const QString &fileName, int number)
{
    return QStringLiteral("%1, ligne %2").arg(fileName).arg(number);
}

QString PlainMessage::label() const
{
    return origin == Origin::Slot ? QStringLiteral("Le message %1").arg(number) : fileLineLabel(fileName, number);
}

QList<PlainMessage> slotMessages(const MessageSlots &messages)
{
    QList<PlainMessage> plain;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!messages[i].isEmpty())
            plain.append({QStringLiteral("mess%1").arg(i + 1), messages[i], PlainMessage::Origin::Slot, int(i + 1)});
    }
    return plain;
}

ListingInput checkedListingInput(const QString &cle, const QList<PlainMessage> &messages, ListingForm strings)
{
    const TextEncoding encoding = textEncoding(strings);
    ListingInput input{strings, checkedKey(composed(cle), encoding), {}};
    for (const PlainMessage &message : messages)
        input.entries.append({message.name.toLatin1(), checkedMessage(message, encoding)});
    return input;
}

} // namespace ombrelis
