#pragma once

#include "listing_parser.h"

#include <QList>
#include <QStringList>

namespace ombrelis {

struct MessageCheck
{
    enum class Outcome { Matches, Differs, NoComment, NoConstant };

    int n = 0;
    Outcome outcome = Outcome::Matches;
    qsizetype firstDifference = 0; // 0-based, when Differs
    QByteArray plain;              // from the comment
    QByteArray decoded;            // the constant deciphered under the listing's key
};

// Deciphers every constant of the listing with its key and compares it with
// the message on its comment line, in slot order.
QList<MessageCheck> verifyListing(const ParsedListing &listing);

bool allMatch(const QList<MessageCheck> &checks);

// One French line per message, then a summary line.
QStringList verificationReport(const QList<MessageCheck> &checks);

} // namespace ombrelis
