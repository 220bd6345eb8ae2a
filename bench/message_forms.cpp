#include "bench/message_forms.h"

#include <QStringEncoder>

#include <random>

QStringList benchMessages(int count)
{
    static const QStringList words{"secret", "mot", "passe", "été", "Noël", "déjà", "clé", "serveur", "adresse",
                                   "jeton", "accès", "base", "données", "forêt", "à", "où"};
    std::mt19937 random(1252);
    QStringList messages;
    for (int i = 0; i < count; ++i) {
        QString message = QStringLiteral("Message %1 :").arg(i);
        for (int w = 0; w < 4; ++w)
            message += u' ' + words[std::uniform_int_distribution<int>(0, int(words.size()) - 1)(random)];
        messages << message;
    }
    return messages;
}

QList<QByteArray> searchedForms(const QStringList &messages)
{
    QStringEncoder windows1252("windows-1252");
    QList<QByteArray> forms;
    for (const QString &message : messages) {
        QByteArray utf16le;
        for (const QChar c : message)
            utf16le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        for (const QByteArray &form : {QByteArray(windows1252.encode(message)), message.toUtf8(), utf16le}) {
            if (!forms.contains(form))
                forms << form;
        }
    }
    return forms;
}
