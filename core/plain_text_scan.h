#pragma once

#include "core/listing_parser.h"
#include "core/text_encoding.h"

#include <QStringList>

class QIODevice;

namespace ombrelis {

// The byte offset of the first occurrence of each pattern in what the
// device yields, or -1. Reads in blocks, so memory stays bounded whatever
// the device's size; patterns must not be empty.
QList<qint64> firstOffsets(QIODevice &device, const QList<QByteArray> &patterns);

// One form a text is searched in: its name ("UTF-16LE") and its bytes.
struct SearchForm
{
    QString form;
    QByteArray bytes;
};

// The forms of a text's bytes read in each of the encodings, each distinct
// one once: the bytes themselves, their text in UTF-8, in UTF-16LE and,
// where it has one, in Windows-1252. A reading as UTF-8 is left out for
// bytes that are not.
QList<SearchForm> searchForms(const QByteArray &bytes, const QList<TextEncoding> &readings);

// Shorter messages occur by chance in any program: searching them proves nothing.
constexpr qsizetype MinSearchedBytes = 4;

struct PlainTextFinding
{
    enum class Status { Absent, Found, FoundWithoutBlanks, FoundCommentText, TooShort };

    QByteArray name;
    Status status = Status::Absent;
    QString form;       // when found: "UTF-8", "UTF-16LE", "Windows-1252"
    qint64 offset = -1; // when found
    // The comment says another text than the constant holds: both are
    // searched, the constant's first.
    bool commentDiffers = false;
    bool noConstant = false; // only the comment's text is known
};

// Searches a program for the text of every message of a listing: its
// constant deciphered under the listing's key (its comment, which may be
// stale or removed, only where it has no constant), as the bytes of each
// reading of them, in UTF-8 and in UTF-16LE: the forms compilers store
// strings in. A text with blanks at either end is also searched without
// them, as a form designer's caption often holds it, and a comment that
// says another text than its constant has its text searched too. Throws a
// NotAListing Failure for a listing without a key, whose constants cannot
// be read.
QList<PlainTextFinding> findPlainMessages(QIODevice &program, const ParsedListing &listing,
                                         const QList<TextEncoding> &readings);

// One French line per message, then a summary line naming the program.
QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName);

bool anyFound(const QList<PlainTextFinding> &findings);

} // namespace ombrelis
