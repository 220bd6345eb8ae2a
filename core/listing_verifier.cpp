#include "listing_verifier.h"

#include "ansi_text.h"
#include "cipher.h"

#include <algorithm>

namespace ombrelis {

namespace {

bool matches(const MessageCheck &check)
{
    return check.outcome == MessageCheck::Outcome::Matches;
}

MessageCheck compare(int n, const QByteArray &plain, const QByteArray &decoded)
{
    const auto [plainEnd, decodedEnd] = std::mismatch(plain.cbegin(), plain.cend(), decoded.cbegin(), decoded.cend());
    if (plainEnd == plain.cend() && decodedEnd == decoded.cend())
        return {n, MessageCheck::Outcome::Matches, 0, plain, decoded};
    return {n, MessageCheck::Outcome::Differs, plainEnd - plain.cbegin(), plain, decoded};
}

// A character as the report shows it: control characters as Pascal's #n.
QString shown(const QByteArray &bytes, qsizetype at)
{
    if (at >= bytes.size())
        return QStringLiteral("fin du texte");
    const quint8 byte = quint8(bytes[at]);
    if (byte < 32 || byte == 127)
        return QStringLiteral("#%1").arg(byte);
    return QStringLiteral("« %1 »").arg(fromAnsi(bytes.mid(at, 1)));
}

QString reportLine(const MessageCheck &check)
{
    const QString head = QStringLiteral("Message %1 : ").arg(check.n);
    switch (check.outcome) {
    case MessageCheck::Outcome::Matches:
        return head + QStringLiteral("conforme");
    case MessageCheck::Outcome::Differs:
        return head + QStringLiteral("diffère au caractère %1 (commentaire : %2, constante décodée : %3)")
                          .arg(check.firstDifference + 1)
                          .arg(shown(check.plain, check.firstDifference), shown(check.decoded, check.firstDifference));
    case MessageCheck::Outcome::NoComment:
        return head + QStringLiteral("la constante _mess%1 n'a pas de commentaire « // mess%1 »").arg(check.n);
    case MessageCheck::Outcome::NoConstant:
        return head + QStringLiteral("le commentaire « // mess%1 » n'a pas de constante _mess%1").arg(check.n);
    }
    return head;
}

} // namespace

QList<MessageCheck> verifyListing(const ParsedListing &listing)
{
    QList<MessageCheck> checks;
    for (int slot = 0; slot < MessageSlotCount; ++slot) {
        const auto &comment = listing.comments[slot];
        const auto &constant = listing.constants[slot];
        if (comment && constant)
            checks << compare(slot + 1, *comment, decode(listing.cle, *constant));
        else if (constant)
            checks << MessageCheck{slot + 1, MessageCheck::Outcome::NoComment, 0, {}, {}};
        else if (comment)
            checks << MessageCheck{slot + 1, MessageCheck::Outcome::NoConstant, 0, {}, {}};
    }
    return checks;
}

bool allMatch(const QList<MessageCheck> &checks)
{
    return std::all_of(checks.cbegin(), checks.cend(), matches);
}

QStringList verificationReport(const QList<MessageCheck> &checks)
{
    QStringList report;
    for (const MessageCheck &check : checks)
        report << reportLine(check);
    const auto matching = std::count_if(checks.cbegin(), checks.cend(), matches);
    if (checks.isEmpty())
        report << QStringLiteral("Aucun message dans la liste.");
    else
        report << QStringLiteral("%1 message(s) conforme(s) sur %2.").arg(matching).arg(checks.size());
    return report;
}

} // namespace ombrelis
