#include "cli/messages_file.h"

#include "cli/input_file.h"
#include "core/name_index.h"
#include "core/text_encoding.h"
#include "files/bounded_read.h"
#include "files/byte_order_mark.h"
#include "files/failure.h"
#include "files/line_split.h"

#include <QFile>

#include <algorithm>

namespace {

// Far more than any number of messages a program holds.
constexpr qint64 MessagesFileBound = 1024 * 1024;
// Compilers tell identifiers apart by their first characters only (63 in the
// oldest, 127 in Free Pascal): longer names could make two constants one.
constexpr qsizetype MaxNameLength = 63;

[[noreturn]] void refuse(int line, const QString &reason)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                            QStringLiteral("La ligne %1 %2").arg(line).arg(reason));
}

QString lineText(QByteArrayView bytes, int line)
{
    if (!bytes.isValidUtf8())
        refuse(line, QStringLiteral("n'est pas du texte UTF-8"));
    return ombrelis::decodeText(bytes, ombrelis::TextEncoding::Utf8);
}

bool isPascalIdentifier(const QString &name)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    return !name.isEmpty() && letter(name.front())
        && std::all_of(name.cbegin(), name.cend(), [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

// names: the messages read so far, by the names they took.
ombrelis::PlainMessage namedMessage(const QString &text, int line, ombrelis::NameIndex &names,
                                    const QList<ombrelis::PlainMessage> &messages)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        refuse(line, QStringLiteral("n'a pas la forme NOM=TEXTE"));
    const QString name = text.left(equals).trimmed();
    if (!isPascalIdentifier(name))
        refuse(line, QStringLiteral(": « %1 » n'est pas un identificateur Pascal").arg(name));
    if (name.size() > MaxNameLength)
        refuse(line, QStringLiteral(": le nom « %1 » dépasse %2 caractères").arg(name).arg(MaxNameLength));
    // Pascal does not tell capitals from small letters in names.
    const auto earlier = names.find(name, [&](qsizetype index) {
        return messages[index].name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (earlier)
        refuse(line, QStringLiteral(": le nom « %1 » est déjà pris ligne %2").arg(name).arg(messages[*earlier].number));
    names.insert(name, messages.size());
    const QString message = text.mid(equals + 1);
    if (message.isEmpty())
        refuse(line, QStringLiteral(": le message %1 est vide").arg(name));
    return {name, message, ombrelis::PlainMessage::Origin::FileLine, line};
}

} // namespace

QList<ombrelis::PlainMessage> readMessagesFile(const QString &path, bool named)
{
    const auto file = openInput(path, QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    const QByteArray bytes = ombrelis::readAtMost(
        *file, MessagesFileBound,
        QStringLiteral("Le fichier %1 dépasse %2 octets").arg(path).arg(MessagesFileBound));
    QList<ombrelis::PlainMessage> messages;
    ombrelis::NameIndex names;
    int n = 0;
    ombrelis::forEachLine(ombrelis::withoutByteOrderMark(bytes), [&](QByteArrayView line) {
        const QString text = lineText(line, ++n);
        if (text.isEmpty())
            return;
        messages << (named ? namedMessage(text, n, names, messages)
                           : ombrelis::PlainMessage{QStringLiteral("mess%1").arg(n), text,
                                                    ombrelis::PlainMessage::Origin::FileLine, n});
    });
    return messages;
}
