#include "cli_command.h"

#include "display_content.h"
#include "french_parser_translator.h"
#include "key_source.h"
#include "listing_error.h"
#include "verify_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct CliOptions
{
    QCommandLineOption decoder{QStringLiteral("decoder"),
                               QStringLiteral("Ajoute le texte de la fonction Pascal decode à l'affichage.")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Écrit la liste dans FICHIER au lieu de CODE.DTA."),
                              QStringLiteral("FICHIER")};
    QCommandLineOption key{{QStringLiteral("k"), QStringLiteral("key")},
                           QStringLiteral("Clé de cryptage (20 caractères au plus)."), QStringLiteral("CLE")};
    QCommandLineOption keyFile{QStringLiteral("key-file"),
                               QStringLiteral("Lit la clé sur la première ligne de FICHIER (- : entrée standard)."),
                               QStringLiteral("FICHIER")};
    QCommandLineOption reload{QStringLiteral("reload"),
                              QStringLiteral("Affiche la liste déjà enregistrée au lieu d'en écrire une.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Vérifie que chaque constante de la liste FICHIER (CODE.DTA par défaut) "
                                             "redonne le message de son commentaire.")};
    QCommandLineOption randomKey{QStringLiteral("random-key"),
                                 QStringLiteral("Tire au hasard une clé de 20 lettres et chiffres, et l'affiche "
                                                "sur la sortie d'erreur.")};
};

void printLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

int fail(const QString &message, int status)
{
    std::fputs(QStringLiteral("ombrelis-cli: %1\n").arg(message).toUtf8().constData(), stderr);
    return status;
}

void describe(QCommandLineParser &parser, const CliOptions &options)
{
    parser.setApplicationDescription(QStringLiteral(
        "Chiffre jusqu'à cinq messages sous une clé et écrit leur liste de constantes Pascal\n"
        "dans CODE.DTA, puis l'affiche. La clé peut aussi venir de la variable OMBRELIS_KEY.\n"
        "Avec --verify, vérifie une liste existante au lieu d'en écrire une."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.decoder, options.output, options.key, options.keyFile, options.randomKey,
                       options.reload, options.verify});
    parser.addPositionalArgument(QStringLiteral("messages"),
                                 QStringLiteral("Messages 1 à 5 ; un argument vide laisse sa case vide."),
                                 QStringLiteral("[MESSAGE1 ... MESSAGE5]"));
}

QStringList execute(const QCommandLineParser &parser, const CliOptions &options)
{
    const QString path = parser.isSet(options.output) ? parser.value(options.output)
                                                      : ombrelis::CodeFileName;
    const QStringList messages = parser.positionalArguments();
    if (parser.isSet(options.reload)) {
        if (!messages.isEmpty() || parser.isSet(options.key) || parser.isSet(options.keyFile))
            throw CliUsageError{QStringLiteral("--reload ne prend ni clé ni message")};
        return ombrelis::reloadDisplay(path);
    }
    if (messages.size() > ombrelis::MessageSlotCount)
        throw CliUsageError{QStringLiteral("%1 messages au plus").arg(ombrelis::MessageSlotCount)};

    const QString cle = resolveKey({parser.value(options.key), parser.value(options.keyFile),
                                    parser.isSet(options.key), parser.isSet(options.keyFile),
                                    parser.isSet(options.randomKey)});
    ombrelis::MessageSlots messageSlots;
    std::copy(messages.cbegin(), messages.cend(), messageSlots.begin());
    return ombrelis::saveAndShow(cle, messageSlots, parser.isSet(options.decoder), path);
}

} // namespace

int runCliCommand(const QStringList &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("ombrelis-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBRELIS_VERSION));
    FrenchParserTranslator translator;
    QCoreApplication::installTranslator(&translator);

    QCommandLineParser parser;
    const CliOptions options;
    describe(parser, options);
    if (!parser.parse(arguments))
        return fail(parser.errorText(), CliUsageFailure);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(CliSuccess);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    if (parser.isSet(options.verify)) {
        const QStringList files = parser.positionalArguments();
        if (files.size() > 1)
            return fail(QStringLiteral("--verify prend un seul fichier"), CliUsageFailure);
        return verifyListingFile(files.value(0, ombrelis::CodeFileName));
    }
    try {
        printLines(execute(parser, options));
        return CliSuccess;
    } catch (const CliUsageError &error) {
        return fail(error.message, CliUsageFailure);
    } catch (const ombrelis::ListingError &error) {
        const bool refused = error.kind() == ombrelis::ListingError::Kind::RefusedInput;
        return fail(error.message(), refused ? CliUsageFailure : CliInputOutputFailure);
    }
}
