#pragma once

#include <QByteArray>
#include <QString>

namespace ombrelis {

// Pascal source text as a compiler reads it, outside string constants:
// apostrophes open and close quoted runs (a doubled one stands inside).

// One line without its comments.
struct CodeLine
{
    QByteArray code;  // each comment ("// …", "{…}", "(*…*)") replaced by a space
    QString unread;   // when not empty, a comment a compiler reads otherwise, in French
};

// The line's code. A comment that a compiler would read in its own way is
// named in unread rather than guessed at: one left open at the end of the
// line (it goes on over the next ones), one opened inside another (some
// modes nest them), a compiler directive ({$…}).
CodeLine withoutComments(const QByteArray &line);

// How many times c stands in the text outside quoted runs.
qsizetype countOutsideQuotes(const QByteArray &text, char c);

} // namespace ombrelis
