#include "cli/messages_file.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "base/line_split.h"
#include "cli/input_file.h"
#include "core/name_index.h"
#include "core/pascal_identifier.h"
#include "core/text_encoding.h"
#include "files/bounded_read.h"

#include <QFile>

namespace {

// Far more than any number of messages a program holds.
constexpr qint64 MessagesFileBound = 1024 * 1024;

// A line of the messages file, as a refusal names it.
struct FileLine
{
    const QString &fileName;
    int number;
};

// reason follows the line's name: " : <why>", or what the line does wrong.
[[noreturn]] void refuse(const FileLine &line, const QString &reason)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                            QStringLiteral("%1 %2").arg(ombrelis::fileLineLabel(line.fileName, line.number), reason));
}

QString lineText(QByteArrayView bytes, const FileLine &line)
{
    if (!bytes.isValidUtf8())
        refuse(line, QStringLiteral("n'est pas du texte UTF-8"));
    return ombrelis::decodeText(bytes, ombrelis::TextEncoding::Utf8);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView withoutBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The text of a message as the file gives it: between apostrophes, as
// Pascal writes a string (an apostrophe inside doubled), it is taken
// exactly, blanks included; otherwise the blanks around it are not part of it.
QString messageText(QStringView value, const FileLine &line)
{
    const QStringView text = withoutBlanks(value);
    if (!text.startsWith(u'\''))
        return text.toString();
    QString message;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != u'\'') {
            message += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'\'') {
            message += u'\'';
            ++i;
        } else if (i + 1 < text.size()) {
            refuse(line, QStringLiteral(": du texte suit l'apostrophe qui ferme le message ; une apostrophe dans le "
                                        "message se double : 'l''été'"));
        } else {
            return message;
        }
    }
    refuse(line, QStringLiteral(": l'apostrophe qui ouvre le message n'est pas fermée"));
}

// names: the messages read so far, by the names they took.
ombrelis::PlainMessage namedMessage(const QString &text, const FileLine &line, ombrelis::NameIndex &names,
                                    const QList<ombrelis::PlainMessage> &messages)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        refuse(line, QStringLiteral("n'a pas la forme NOM=TEXTE"));
    const QString name = withoutBlanks(QStringView(text).left(equals)).toString();
    // What stands before the "=" may be a text that lacks its name (a base64
    // secret ends in "="), even when it reads as an identifier: a build log
    // keeps what is said of a line, so nothing of it is repeated.
    if (!ombrelis::isPascalIdentifier(name)) {
        refuse(line, QStringLiteral(": ce qui précède le premier « = » n'est pas un identificateur Pascal (une "
                                    "lettre ASCII ou _, puis lettres, chiffres et _)"));
    }
    if (name.size() > ombrelis::MaxWrittenIdentifier)
        refuse(line, QStringLiteral(": le nom a %1 caractères, plus que les %2 permis")
                         .arg(name.size())
                         .arg(ombrelis::MaxWrittenIdentifier));
    // Pascal does not tell capitals from small letters in names.
    const auto earlier = names.find(name, [&](qsizetype index) {
        return messages[index].name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (earlier)
        refuse(line, QStringLiteral(": le nom qu'elle donne est déjà pris ligne %1").arg(messages[*earlier].number));
    names.insert(name, messages.size());
    const QString message = messageText(QStringView(text).sliced(equals + 1), line);
    if (message.isEmpty())
        refuse(line, QStringLiteral(": le texte qui suit le premier « = » est vide"));
    return {name, message, ombrelis::PlainMessage::Origin::FileLine, line.number, line.fileName};
}

} // namespace

QList<ombrelis::PlainMessage> readMessagesFile(const QString &path, bool named)
{
    const auto file = openInput(path, ombrelis::cannotOpenText(path));
    const QByteArray bytes = ombrelis::readAtMost(
        *file, MessagesFileBound,
        QStringLiteral("Le fichier %1 dépasse %2 octets").arg(path).arg(MessagesFileBound));
    const QString fileName = inputName(path);
    QList<ombrelis::PlainMessage> messages;
    ombrelis::NameIndex names;
    int n = 0;
    ombrelis::forEachLine(ombrelis::withoutByteOrderMark(bytes), [&](QByteArrayView bytesOfLine) {
        const FileLine line{fileName, ++n};
        const QString text = lineText(bytesOfLine, line);
        if (named) {
            if (!withoutBlanks(text).isEmpty())
                messages << namedMessage(text, line, names, messages);
            return;
        }
        if (const QString message = messageText(text, line); !message.isEmpty())
            messages << ombrelis::PlainMessage{QStringLiteral("mess%1").arg(n), message,
                                               ombrelis::PlainMessage::Origin::FileLine, n, fileName};
    });
    return messages;
}
