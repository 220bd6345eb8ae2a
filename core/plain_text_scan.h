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

// Shorter messages occur by chance in any program: searching them proves nothing.
constexpr qsizetype MinSearchedBytes = 4;

struct PlainTextFinding
{
    enum class Status { Absent, Found, TooShort };

    QByteArray name;
    Status status = Status::Absent;
    QString form;       // when Found: "UTF-8", "UTF-16LE", "Windows-1252"
    qint64 offset = -1; // when Found
};

// Searches a program for every message of a listing, as the bytes of the
// listing's encoding, in UTF-8 and in UTF-16LE: the forms compilers store
// strings in. Where the listing's encoding is not known for sure, each
// reading of its bytes is searched.
QList<PlainTextFinding> findPlainMessages(QIODevice &program, const ParsedListing &listing,
                                         const QList<TextEncoding> &readings);

// One French line per message, then a summary line naming the program.
QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName);

bool anyFound(const QList<PlainTextFinding> &findings);

} // namespace ombrelis
