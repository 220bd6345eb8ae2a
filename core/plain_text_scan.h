#pragma once

#include "core/listing_parser.h"
#include "search/program_sections.h"
#include "core/text_encoding.h"

#include <QMap>
#include <QStringList>

#include <optional>

class QIODevice;

namespace ombrelis {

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
// The offsets, and the sections, a report gives of a text found in many
// places.
constexpr qsizetype ShownPlaces = 5;

// Why bytes are no text in an encoding (invalid UTF-8, a control
// character, a byte Windows-1252 leaves unassigned), empty when they are
// one: a constant deciphered under another key than its own gives such
// bytes.
QString notTextReason(const QByteArray &bytes, TextEncoding encoding);

// A text to look for in a program, and how its report names it.
struct SearchedText
{
    QString label; // "Message TITRE", "Texte de la ligne 3 de textes.txt": never the text
    QByteArray text;
    QList<TextEncoding> readings; // those its bytes are text in, searched each; none: not searched
    // The comment says another text than the constant holds: both are
    // searched, the constant's first.
    std::optional<QByteArray> commentText;
    bool noConstant = false; // only the comment's text is known
    // Why the constant deciphers to no text of the listing's form (a
    // changed key, a form given wrongly): searched only in the readings
    // where it is text.
    QString notText;
    bool formAsked = false; // the form is only what --encoding says, and may be wrong
};

// The texts of every message of a listing: its constant deciphered under
// the listing's key (its comment, which may be stale or removed, only where
// it has no constant), to be searched in each of the readings where its
// bytes are text. Where declared names the listing's encoding, a constant
// that is no text in it is reported; else one that is no text in any of
// the readings. Labels start with prefix. Throws a NotAListing Failure for
// a listing without a key, whose constants cannot be read.
QList<SearchedText> listingTexts(const ParsedListing &listing, const QList<TextEncoding> &readings,
                                 std::optional<TextEncoding> declared, const QString &prefix = {});

// The texts of a file of texts to look for, in UTF-8, one a line (blank
// lines skipped), each named by its line in fileName. Throws a RefusedInput
// Failure naming the line of one that is not UTF-8 text.
QList<SearchedText> fileTexts(const QByteArray &bytes, const QString &fileName);

// How many times a text was found in the program, where, and in which form.
struct PlainTextFinding
{
    enum class Status { Absent, Found, FoundWithoutBlanks, FoundCommentText, TooShort };

    SearchedText searched;
    Status status = Status::Absent;
    QString form;       // of the first place found
    qint64 offset = -1; // the first place found
    qint64 count = 0;   // every place found
    QList<std::pair<qint64, QString>> firstPlaces; // offset and form, at most ShownPlaces
    QMap<QString, qint64> perPlace;                // "fpc.resources (ressources, Version Info)": count
    QList<ResourceKind> resources;                 // what resources hold it
};

// Searches a program for every text, in one pass over blocks: as the bytes
// of each of its readings, in UTF-8 and in UTF-16LE (the forms compilers
// store strings in); a text with blanks at either end also without them,
// as a form designer's caption often holds it, and a comment's text where
// it differs. Every place each is found is counted, with the section of an
// ELF or PE program it lies in. A read that fails, or that ends before the
// size the program had, throws an InputOutput Failure.
QList<PlainTextFinding> findPlainTexts(QIODevice &program, const QList<SearchedText> &texts);

// One French line per text (and one more where it lies in resources, saying
// what to do), then a summary line naming the program.
QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName);

// Whether a build must fail: a text found, or a constant that deciphers to
// no text.
bool anyFault(const QList<PlainTextFinding> &findings);

} // namespace ombrelis
