#include "core/pascal_source.h"

namespace ombrelis {

namespace {

// Where the comment opened at text[i] ends (the index after it), or -1 when
// no comment opens there.
qsizetype commentEnd(const QByteArray &text, qsizetype i)
{
    const auto closedBy = [&](const char *close, qsizetype from) {
        const qsizetype at = text.indexOf(close, from);
        return at < 0 ? text.size() : at + qsizetype(qstrlen(close));
    };
    if (text.mid(i, 2) == "//")
        return text.size();
    if (text[i] == '{')
        return closedBy("}", i + 1);
    if (text.mid(i, 2) == "(*")
        return closedBy("*)", i + 2);
    return -1;
}

} // namespace

QByteArray withoutComments(const QByteArray &text)
{
    QByteArray code;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == '\'')
            quoted = !quoted;
        const qsizetype end = quoted ? -1 : commentEnd(text, i);
        if (end < 0) {
            code += text[i++];
        } else {
            code += ' ';
            i = end;
        }
    }
    return code;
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
