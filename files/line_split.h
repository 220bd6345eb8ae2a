#pragma once

#include <QList>

namespace ombrelis {

// The lines of a text (QByteArray or QString): CR LF, CR alone and LF alone
// each end a line; a line end closes its line and does not open an empty one
// after it.
template<typename Text>
QList<Text> splitLines(const Text &text)
{
    QList<Text> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

} // namespace ombrelis
