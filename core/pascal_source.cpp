#include "core/pascal_source.h"

namespace ombrelis {

namespace {

// The comment opened at line[i]: its closing text, or nothing.
const char *commentClose(const QByteArray &line, qsizetype i)
{
    if (line[i] == '{')
        return "}";
    if (line[i] == '(' && i + 1 < line.size() && line[i + 1] == '*')
        return "*)";
    return nullptr;
}

} // namespace

CodeLine withoutComments(const QByteArray &line)
{
    CodeLine result;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == '\'')
            quoted = !quoted;
        if (quoted) {
            result.code += line[i++];
            continue;
        }
        if (line.mid(i, 2) == "//") {
            result.code += ' ';
            return result;
        }
        const char *close = commentClose(line, i);
        if (!close) {
            result.code += line[i++];
            continue;
        }
        const qsizetype open = i + qsizetype(qstrlen(close));
        const qsizetype end = line.indexOf(close, open);
        const QByteArray body = line.mid(open, end < 0 ? -1 : end - open);
        if (end < 0)
            result.unread = QStringLiteral("un commentaire qui se poursuit sur la ligne suivante n'est pas lu");
        else if (body.startsWith('$'))
            result.unread = QStringLiteral("une directive de compilation ({$…}) n'est pas lue");
        else if (body.contains('{') || body.contains("(*"))
            result.unread = QStringLiteral("un commentaire ouvert dans un autre n'est pas lu");
        if (!result.unread.isEmpty())
            return result;
        result.code += ' ';
        i = end + qsizetype(qstrlen(close));
    }
    return result;
}

qsizetype countOutsideQuotes(const QByteArray &text, char c)
{
    qsizetype count = 0;
    bool quoted = false;
    for (const char byte : text) {
        if (byte == '\'')
            quoted = !quoted;
        else if (byte == c && !quoted)
            ++count;
    }
    return count;
}

} // namespace ombrelis
