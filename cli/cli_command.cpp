#include "cli/cli_command.h"

#include "base/failure.h"
#include "cli/cli_request.h"
#include "cli/console_output.h"
#include "cli/exit_status.h"
#include "cli/french_parser_translator.h"
#include "cli/input_file.h"
#include "cli/messages_file.h"
#include "cli/output_guard.h"
#include "cli/strict_text.h"
#include "core/code_unit.h"
#include "core/display_content.h"
#include "core/listing_verifier.h"
#include "core/plain_text_scan.h"
#include "files/bounded_read.h"
#include "files/listing_file.h"
#include "files/unit_file.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Far more texts than any program's Version Info and forms hold.
constexpr qint64 TextsFileBound = 1024 * 1024;

QList<ombrelis::PlainMessage> requestedMessages(const CliRequest &request)
{
    if (request.messagesFile)
        return readMessagesFile(*request.messagesFile, request.named);
    return ombrelis::slotMessages(request.messages);
}

// "3 messages chiffrés", as the summary counts them.
QString messageCount(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("aucun message chiffré");
    return count == 1 ? QStringLiteral("1 message chiffré") : QStringLiteral("%1 messages chiffrés").arg(count);
}

// What a build log may keep of a run: where it wrote what, never a text.
QString summary(const CliRequest &request, const ombrelis::ListingInput &input, ombrelis::SaveOutcome outcome)
{
    const QString what = request.unitName ? QStringLiteral("unité %1, ").arg(*request.unitName) : QString();
    const QString done = outcome == ombrelis::SaveOutcome::Written ? QStringLiteral("écrit")
                                                                    : QStringLiteral("déjà à jour, non réécrit");
    return QStringLiteral("%1 %2 : %3%4 (--encoding %5).")
        .arg(request.listingPath, done, what, messageCount(input.entries.size()),
             ombrelis::listingFormName(input.strings));
}

// The listing or the unit written, as the display shows it. A run that a
// build makes leaves a file that would not change as it is: a compiler
// would build again what uses it.
ombrelis::WrittenFile written(const CliRequest &request, const ombrelis::ListingInput &input)
{
    if (request.unitName)
        return ombrelis::writeUnit(input, *request.unitName, request.listingPath);
    if (!request.messagesFile)
        return {ombrelis::writeListing(input, request.listingPath), ombrelis::SaveOutcome::Written};
    const QByteArray listing = ombrelis::codeListing(input);
    return {listing, ombrelis::writeChangedCodeFile(listing, request.listingPath)};
}

QStringList writtenDisplay(const CliRequest &request, const ombrelis::ListingInput &input,
                           const QByteArray &bytes)
{
    if (request.unitName)
        return ombrelis::listingLines(bytes, ombrelis::textEncoding(input.strings));
    return ombrelis::writtenListingDisplay(bytes, request.decoder, input.strings);
}

int writeListing(const CliRequest &request, ConsoleOutput &output)
{
    const ResolvedKey key = resolveKey(request.key);
    const ombrelis::ListingForm strings = request.strings.value_or(ombrelis::ListingForm::Windows1252Strings);
    const QList<ombrelis::PlainMessage> messages = requestedMessages(request);
    if (request.unitName)
        ombrelis::refuseMessageFunctionClashes(messages);
    const ombrelis::ListingInput input = ombrelis::checkedListingInput(key.cle, messages, strings);
    refuseStandardStreamFile(request.listingPath);
    if (request.key.keyFile)
        refuseInputFile(request.listingPath, *request.key.keyFile, QStringLiteral("le fichier de la clé"));
    if (request.messagesFile)
        refuseInputFile(request.listingPath, *request.messagesFile, QStringLiteral("le fichier des messages"));
    const ombrelis::WrittenFile file = written(request, input);
    if (key.drawn)
        output.printError(QStringLiteral("Clé tirée au hasard : %1").arg(key.cle));
    output.printLines(request.printsDisplay() ? writtenDisplay(request, input, file.bytes)
                                              : QStringList{summary(request, input, file.outcome)});
    return CliSuccess;
}

std::optional<ombrelis::TextEncoding> readingEncoding(std::optional<ombrelis::ListingForm> strings)
{
    return strings ? std::optional(ombrelis::textEncoding(*strings)) : std::nullopt;
}

struct ReadListing
{
    ombrelis::ParsedListing listing;
    ombrelis::TextEncoding encoding;
    // As asked, or else as a unit's decode() says: none for a listing alone.
    std::optional<ombrelis::ListingForm> strings;
};

// The encoding a listing is read in when none is asked: byte arrays are
// always UTF-8, and strings are read in the encoding they read best in.
ombrelis::TextEncoding unaskedEncoding(const ombrelis::ParsedListing &listing, const QByteArray &bytes)
{
    if (listing.form == ombrelis::ConstantForm::ByteArrays)
        return ombrelis::TextEncoding::Utf8;
    return ombrelis::likelyEncoding(bytes);
}

// The bytes of the listing at path, "-" being standard input.
QByteArray listingBytes(const QString &path)
{
    return ombrelis::readListing(*openInput(path, ombrelis::cannotOpenText(path)), path);
}

// The listing at path, read in the encoding asked, or that of a unit's
// decode(), or else the one it reads best in; one that cannot be parsed is
// reported with its file and line.
ReadListing parsedListing(const QString &path, std::optional<ombrelis::ListingForm> strings)
{
    const QByteArray bytes = listingBytes(path);
    try {
        const ombrelis::ParsedListing listing = ombrelis::parseListing(bytes);
        const auto known = strings ? strings : listing.unitStrings;
        return {listing, known ? ombrelis::textEncoding(*known) : unaskedEncoding(listing, bytes), known};
    } catch (const ombrelis::Failure &failure) {
        const QString where = failure.line() > 0 ? QStringLiteral("%1, ligne %2").arg(path).arg(failure.line()) : path;
        throw ombrelis::Failure(failure.kind(), QStringLiteral("%1 : %2").arg(where, failure.message()), failure.line());
    }
}

int verifyListing(const CliRequest &request, ConsoleOutput &output)
{
    const ReadListing read = parsedListing(request.listingPath, request.strings);
    ombrelis::Verification verification = ombrelis::verifyListing(read.listing, readingEncoding(read.strings));
    if (request.strings)
        verification.formProblem = ombrelis::formProblem(read.listing, *request.strings);
    const QString unitName = QString::fromLatin1(read.listing.unitName);
    if (!unitName.isEmpty() && !isStandardInput(request.listingPath) && verification.fileProblem.isEmpty()) {
        if (const QString problem = ombrelis::unitFileProblem(unitName, request.listingPath); !problem.isEmpty())
            verification.fileProblem = QStringLiteral("Fichier : ") + problem;
    }
    output.printLines(verification.report());
    return verification.conforms() ? CliSuccess : CliFinding;
}

// The readings a listing's texts are searched in. A unit's decode() and
// byte arrays say which one the program holds. A listing of strings may
// hold UTF-8 or Windows-1252 texts, whatever --encoding or its comments
// (stale, removed) say, and the same bytes can be text in both: a safety
// check searches both, the one asked or the file reads best in first, so
// that a form given wrongly can never hide a text.
QList<ombrelis::TextEncoding> searchedReadings(const ReadListing &read)
{
    if (read.listing.unitStrings || read.listing.form == ombrelis::ConstantForm::ByteArrays)
        return {read.encoding};
    const ombrelis::TextEncoding other = read.encoding == ombrelis::TextEncoding::Utf8
        ? ombrelis::TextEncoding::Windows1252
        : ombrelis::TextEncoding::Utf8;
    return {read.encoding, other};
}

// The encoding whose text every constant must decipher to: the one asked,
// a unit's, or UTF-8 for byte arrays; none for a listing of strings read
// as it comes.
std::optional<ombrelis::TextEncoding> declaredEncoding(const ReadListing &read)
{
    if (read.strings)
        return ombrelis::textEncoding(*read.strings);
    if (read.listing.form == ombrelis::ConstantForm::ByteArrays)
        return ombrelis::TextEncoding::Utf8;
    return std::nullopt;
}

// Whether only --encoding says the form of the listing's strings: a unit's
// decode or byte arrays say it themselves.
bool formOnlyAsked(const ReadListing &read)
{
    return read.strings && !read.listing.unitStrings && read.listing.form != ombrelis::ConstantForm::ByteArrays;
}

// A unit's decode and a listing's byte arrays or strings say which texts
// its program holds: a search in another form's would miss them.
void refuseOtherForm(const QString &path, const ReadListing &read, std::optional<ombrelis::ListingForm> asked)
{
    if (!asked)
        return;
    if (read.listing.unitStrings && asked != read.listing.unitStrings) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                QStringLiteral("--encoding %1 ne convient pas à %2, dont le decode est celui de "
                                               "--encoding %3")
                                    .arg(ombrelis::listingFormName(*asked), path,
                                         ombrelis::listingFormName(*read.listing.unitStrings)));
    }
    const bool byteArrays = read.listing.form == ombrelis::ConstantForm::ByteArrays;
    if (byteArrays != (*asked == ombrelis::ListingForm::Utf8ByteArrays)) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                QStringLiteral("--encoding %1 ne convient pas à %2, qui déclare des %3 ; cherchez-la "
                                               "sans --encoding")
                                    .arg(ombrelis::listingFormName(*asked), path,
                                         byteArrays ? QStringLiteral("tableaux d'octets") : QStringLiteral("chaînes")));
    }
}

// The texts of the listings and of --texts, each listing's labelled with
// its file when there are several.
QList<ombrelis::SearchedText> searchedTexts(const CliRequest &request)
{
    QList<ombrelis::SearchedText> texts;
    for (const QString &path : request.listingPaths) {
        const ReadListing read = parsedListing(path, request.strings);
        refuseOtherForm(path, read, request.strings);
        const QString prefix = request.listingPaths.size() > 1 ? path + QStringLiteral(" : ") : QString();
        try {
            QList<ombrelis::SearchedText> ofListing
                = ombrelis::listingTexts(read.listing, searchedReadings(read), declaredEncoding(read), prefix);
            for (ombrelis::SearchedText &text : ofListing)
                text.formAsked = formOnlyAsked(read);
            texts << ofListing;
        } catch (const ombrelis::Failure &failure) {
            throw ombrelis::Failure(failure.kind(), QStringLiteral("%1 : %2").arg(path, failure.message()));
        }
    }
    if (request.textsFile) {
        const QString &path = *request.textsFile;
        const QByteArray bytes = ombrelis::readAtMost(*openInput(path, ombrelis::cannotOpenText(path)),
                                                      TextsFileBound,
                                                      QStringLiteral("Le fichier %1 dépasse %2 octets")
                                                          .arg(path)
                                                          .arg(TextsFileBound));
        texts << ombrelis::fileTexts(bytes, inputName(path));
    }
    return texts;
}

int checkBinary(const CliRequest &request, ConsoleOutput &output)
{
    const QList<ombrelis::SearchedText> texts = searchedTexts(request);
    const auto program = ombrelis::openForReading(request.program, ombrelis::cannotOpenText(request.program));
    QList<ombrelis::PlainTextFinding> findings;
    try {
        findings = ombrelis::findPlainTexts(*program, texts);
    } catch (const ombrelis::Failure &failure) {
        if (failure.kind() != ombrelis::Failure::Kind::InputOutput)
            throw;
        throw ombrelis::Failure(failure.kind(),
                                QStringLiteral("Lecture de %1 : %2").arg(request.program, failure.message()));
    }
    output.printLines(ombrelis::plainTextReport(findings, request.program));
    return ombrelis::anyFault(findings) ? CliFinding : CliSuccess;
}

int run(CliParser &parser, const CliRequest &request, ConsoleOutput &output)
{
    switch (request.mode) {
    case CliRequest::Mode::Help:
        output.printLines({parser.helpText().chopped(1)});
        return CliSuccess;
    case CliRequest::Mode::Version:
        output.printLines({QStringLiteral("ombrelis-cli %1").arg(QCoreApplication::applicationVersion())});
        return CliSuccess;
    case CliRequest::Mode::Reload:
        output.printLines(ombrelis::reloadDisplay(listingBytes(request.listingPath), readingEncoding(request.strings)));
        return CliSuccess;
    case CliRequest::Mode::Verify:
        return verifyListing(request, output);
    case CliRequest::Mode::CheckBinary:
        return checkBinary(request, output);
    case CliRequest::Mode::Write:
        break;
    }
    return writeListing(request, output);
}

} // namespace

int runCliCommand(const QList<QByteArray> &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("ombrelis-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBRELIS_VERSION));
    FrenchParserTranslator translator;
    QCoreApplication::installTranslator(&translator);

    ConsoleOutput output;
    try {
        CliParser parser;
        const int status = run(parser, parser.parse(strictArguments(arguments)), output);
        output.finish();
        return status;
    } catch (const ombrelis::Failure &failure) {
        output.printError(QStringLiteral("ombrelis-cli: %1").arg(failure.message()));
        return exitStatusFor(failure.kind());
    }
}
