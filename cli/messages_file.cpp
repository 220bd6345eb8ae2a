#include "cli/messages_file.h"

#include "cli/input_file.h"
#include "core/text_encoding.h"
#include "files/bounded_read.h"
#include "files/byte_order_mark.h"
#include "files/failure.h"
#include "files/line_split.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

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

QString lineText(const QByteArray &bytes, int line)
{
    if (!ombrelis::isValidUtf8(bytes))
        refuse(line, QStringLiteral("n'est pas du texte UTF-8"));
    return ombrelis::decodeText(bytes, ombrelis::TextEncoding::Utf8);
}

// names: the line of each name taken, by its small letters.
ombrelis::PlainMessage namedMessage(const QString &text, int line, QHash<QString, int> &names)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        refuse(line, QStringLiteral("n'a pas la forme NOM=TEXTE"));
    const QString name = text.left(equals).trimmed();
    if (!identifier.match(name).hasMatch())
        refuse(line, QStringLiteral(": « %1 » n'est pas un identificateur Pascal").arg(name));
    if (name.size() > MaxNameLength)
        refuse(line, QStringLiteral(": le nom « %1 » dépasse %2 caractères").arg(name).arg(MaxNameLength));
    // Pascal does not tell capitals from small letters in names.
    const auto earlier = names.constFind(name.toLower());
    if (earlier != names.cend())
        refuse(line, QStringLiteral(": le nom « %1 » est déjà pris ligne %2").arg(name).arg(*earlier));
    names.insert(name.toLower(), line);
    const QString message = text.mid(equals + 1);
    if (message.isEmpty())
        refuse(line, QStringLiteral(": le message %1 est vide").arg(name));
    return {name, message, QStringLiteral("La ligne %1").arg(line)};
}

} // namespace

QList<ombrelis::PlainMessage> readMessagesFile(const QString &path, bool named)
{
    const auto file = openInput(path, QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    const QByteArray bytes = ombrelis::readAtMost(
        *file, MessagesFileBound,
        QStringLiteral("Le fichier %1 dépasse %2 octets").arg(path).arg(MessagesFileBound));
    const QList<QByteArray> lines = ombrelis::splitLines(ombrelis::withoutByteOrderMark(bytes));
    QList<ombrelis::PlainMessage> messages;
    QHash<QString, int> names;
    for (int n = 1; n <= lines.size(); ++n) {
        const QString text = lineText(lines[n - 1], n);
        if (text.isEmpty())
            continue;
        messages << (named ? namedMessage(text, n, names)
                           : ombrelis::PlainMessage{QStringLiteral("mess%1").arg(n), text,
                                                    QStringLiteral("La ligne %1").arg(n)});
    }
    return messages;
}
