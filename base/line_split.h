#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace ombrelis {

inline QByteArrayView viewOf(const QByteArray &text)
{
    return text;
}

inline QStringView viewOf(const QString &text)
{
    return text;
}

// Calls visit with each line of a text (QByteArray or QString), as a view
// into it: CR LF, CR alone and LF alone each end a line; a line end closes
// its line and does not open an empty one after it.
template<typename Text, typename Visit>
void forEachLine(const Text &text, Visit visit)
{
    const auto view = viewOf(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (view[i] != u'\r' && view[i] != u'\n')
            continue;
        visit(view.sliced(start, i - start));
        if (view[i] == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < view.size())
        visit(view.sliced(start));
}

// The lines of a text, as forEachLine finds them.
template<typename Text>
QList<Text> splitLines(const Text &text)
{
    QList<Text> lines;
    forEachLine(text, [&](auto line) { lines << line.toString(); });
    return lines;
}

template<>
inline QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    forEachLine(text, [&](QByteArrayView line) { lines << line.toByteArray(); });
    return lines;
}

} // namespace ombrelis
