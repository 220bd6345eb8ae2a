/*
 * Gives French for a fixed set of QCommandLineParser texts, looked up by their exact English
 * source text; any other context or text gets an empty string.
 */
#include "cli/french_parser_translator.h"

#include <QHash>

QString FrenchParserTranslator::translate(const char *context, const char *sourceText,
                                          const char *, int) const
{
    static const QHash<QByteArray, QString> french = {
        {"Usage: %1", QStringLiteral("Utilisation : %1")},
        {"[options]", QStringLiteral("[options]")},
        {"Options:", QStringLiteral("Options :")},
        {"Arguments:", QStringLiteral("Arguments :")},
        {"Missing value after '%1'.", QStringLiteral("Valeur manquante après « %1 ».")},
        {"Unexpected value after '%1'.", QStringLiteral("Valeur inattendue après « %1 ».")},
    };
    // An empty result makes Qt keep the untranslated text.
    if (qstrcmp(context, "QCommandLineParser") != 0)
        return {};
    return french.value(QByteArray(sourceText));
}
