/*
 * Parses the listing at path, verifies it, prints the report to standard output and maps the
 * outcome to an exit status. Parse errors and other listing errors go to standard error, prefixed
 * with ombrelis-cli.
 */
#include "verify_command.h"

#include "cli_command.h"
#include "code_file.h"
#include "listing_error.h"
#include "listing_verifier.h"

#include <cstdio>

namespace {

void printLine(FILE *stream, const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stream);
}

} // namespace

int verifyListingFile(const QString &path)
{
    try {
        const ombrelis::ParsedListing listing = ombrelis::parseListing(ombrelis::readCodeFileBytes(path));
        const QList<ombrelis::MessageCheck> checks = ombrelis::verifyListing(listing);
        for (const QString &line : ombrelis::verificationReport(checks))
            printLine(stdout, line);
        // Success only when every check matches.
        return ombrelis::allMatch(checks) ? CliSuccess : CliMismatch;
    } catch (const ombrelis::ListingParseError &error) {
        // A line of 0 or less means the error has no line, so only the path is named; otherwise it
        // reads "a.pas, ligne 12".
        const QString where = error.line() > 0 ? QStringLiteral("%1, ligne %2").arg(path).arg(error.line()) : path;
        printLine(stderr, QStringLiteral("ombrelis-cli: %1 : %2").arg(where, error.reason()));
        return CliUsageFailure;
    } catch (const ombrelis::ListingError &error) {
        printLine(stderr, QStringLiteral("ombrelis-cli: %1").arg(error.message()));
        return CliInputOutputFailure;
    }
}
