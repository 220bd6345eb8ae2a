/*
 * Builds a key of ombrelis::MaxKeyCharacters characters, each drawn uniformly from 62 letters and
 * digits.
 */
#include "cli/random_key.h"

#include "core/code_listing.h"

#include <QRandomGenerator>

QString randomKey()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the terminating null.
    constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
    QString key;
    for (qsizetype i = 0; i < ombrelis::MaxKeyCharacters; ++i)
        key += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    return key;
}
