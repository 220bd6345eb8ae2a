/*
 * Strips comments from one source line outside quoted runs, and counts a byte outside them.
 * Apostrophes toggle the quoted state, so a doubled one closes and reopens a run and changes
 * nothing.
 */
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
    result.code.reserve(line.size());
    bool quoted = false;
    qsizetype copied = 0; // line[copied, i) is code not yet appended
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\'')
            quoted = !quoted;
        if (quoted)
            continue;
        const bool lineComment = line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/';
        const char *close = lineComment ? nullptr : commentClose(line, i);
        if (!lineComment && !close)
            continue;
        // The code before the comment is appended, then a space in its place, so the tokens on
        // either side stay apart.
        result.code.append(line.constData() + copied, i - copied).append(' ');
        if (lineComment)
            return result;
        // The close is sought past the opening, so "(*)" is not taken as opening and closing at
        // once.
        const qsizetype open = i + qsizetype(qstrlen(close));
        const qsizetype end = line.indexOf(close, open);
        const QByteArrayView body = QByteArrayView(line).sliced(open, (end < 0 ? line.size() : end) - open);
        if (end < 0)
            result.unread = QStringLiteral("un commentaire qui se poursuit sur la ligne suivante n'est pas lu");
        else if (body.startsWith('$'))
            result.unread = QStringLiteral("une directive de compilation ({$…}) n'est pas lue");
        else if (body.contains('{') || body.contains("(*"))
            result.unread = QStringLiteral("un commentaire ouvert dans un autre n'est pas lu");
        // An unread comment ends the work, and the code kept so far stops before it.
        if (!result.unread.isEmpty())
            return result;
        // i lands on the close's last byte, so the loop's increment resumes right after it, and
        // copying restarts there.
        i = end + qsizetype(qstrlen(close)) - 1;
        copied = i + 1;
    }
    result.code.append(line.constData() + copied, line.size() - copied);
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
