/*
 * Builds benchmark messages from a seeded random pick of French words, many of them accented, and
 * gathers the distinct byte forms to search for in each, from its Windows-1252 bytes.
 */
#include "bench/message_forms.h"

#include "core/plain_text_scan.h"
#include "core/text_encoding.h"

#include <random>

QStringList benchMessages(int count)
{
    static const QStringList words{"secret", "mot", "passe", "été", "Noël", "déjà", "clé", "serveur", "adresse",
                                   "jeton", "accès", "base", "données", "forêt", "à", "où"};
    // A fixed seed gives the same messages on every run, so results can be compared.
    std::mt19937 random(1252);
    QStringList messages;
    for (int i = 0; i < count; ++i) {
        // The number keeps each message distinct even when its four words repeat another's.
        QString message = QStringLiteral("Message %1 :").arg(i);
        for (int w = 0; w < 4; ++w)
            message += u' ' + words[std::uniform_int_distribution<int>(0, int(words.size()) - 1)(random)];
        messages << message;
    }
    return messages;
}

QList<QByteArray> searchedForms(const QStringList &messages)
{
    QList<QByteArray> forms;
    for (const QString &message : messages) {
        // The words are all in Windows-1252, as a Western listing's texts are.
        const QByteArray bytes = ombrelis::windows1252Bytes(message).value();
        for (const ombrelis::SearchForm &form : ombrelis::searchForms(bytes, {ombrelis::TextEncoding::Windows1252})) {
            // A form that several messages share is kept once, in first-seen order.
            if (!forms.contains(form.bytes))
                forms << form.bytes;
        }
    }
    return forms;
}
