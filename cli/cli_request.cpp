/*
 * Turns the bytes-decoded arguments of one ombrelis-cli run into a CliRequest, or throws a
 * RefusedInput Failure through refuse. The constructor registers every option with the
 * QCommandLineParser. parse then lets Qt parse and checks for repeated values. It picks the mode,
 * copies each option's value into the request and resolves the listing paths by mode. It checks
 * how the options combine only once every field is set. Help and Version return as soon as the
 * mode is known, so nothing after that point is filled in or checked for them.
 */
#include "cli/cli_request.h"

#include "base/failure.h"
#include "cli/input_file.h"
#include "files/listing_file.h"

#include <algorithm>

namespace {

// As many as the window's message fields.
constexpr qsizetype MaxPositionalMessages = 5;

// Every usage error in this file goes through here. Being noreturn, it can end a branch with no
// else, and runCliCommand turns its Failure into the printed error and the exit status.
[[noreturn]] void refuse(const QString &message)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput, message);
}

// Without a value name the option is a flag that takes no value; with one, Qt requires a value
// after it. Descriptions are UTF-8 literals with accents, hence fromUtf8.
QCommandLineOption option(const QStringList &names, const char *description, const char *valueName = nullptr)
{
    return valueName ? QCommandLineOption(names, QString::fromUtf8(description), QString::fromUtf8(valueName))
                     : QCommandLineOption(names, QString::fromUtf8(description));
}

} // namespace

// Names are listed short first, long last: refuseRepeated quotes the last one, so "-o" given twice
// is reported as --output.
CliParser::CliParser()
    : m_decoder(option({"decoder"}, "Ajoute le texte de la fonction Pascal decode à l'affichage."))
    , m_output(option({"o", "output"}, "Écrit (ou lit) la liste dans FICHIER au lieu de CODE.DTA.", "FICHIER"))
    , m_key(option({"k", "key"}, "Clé de cryptage (20 caractères au plus).", "CLE"))
    , m_keyFile(option({"key-file"}, "Lit la clé sur la première ligne de FICHIER (- : entrée standard).", "FICHIER"))
    , m_randomKey(option({"random-key"},
                         "Tire au hasard une clé de 20 lettres et chiffres, et l'affiche sur la sortie d'erreur."))
    , m_keyEnv(option({"key-env"},
                      "Prend la clé dans la variable d'environnement NOM plutôt que dans OMBRELIS_KEY : deux "
                      "unités, chacune sous sa clé, dans une même construction.",
                      "NOM"))
    , m_encoding(option({"encoding"},
                        "La forme de la liste, dont le decode rend le texte dans les chaînes de tout programme "
                        "(essayé avec Free Pascal et Lazarus) : windows-1252 (par défaut ; chaînes Windows-1252, "
                        "pour les textes d'Europe de l'Ouest), utf-8 (chaînes UTF-8, pour tout texte) ou unicode "
                        "(clé et constantes en tableaux d'octets UTF-8, pour tout texte : la forme la plus sûre "
                        "pour Delphi 2009 et après, qui lit les chaînes à sa façon). Vaut aussi pour lire une "
                        "liste avec --reload, --verify et --check-binary ; sans elle, une liste valide en UTF-8 "
                        "est lue en UTF-8, toute autre en windows-1252.",
                        "CODAGE"))
    , m_messagesFile(option({"messages-file"},
                            "Lit les messages dans FICHIER, en UTF-8, un par ligne (- : entrée standard) ; "
                            "la ligne n donne le message n, une ligne vide laisse sa case vide.",
                            "FICHIER"))
    , m_named(option({"named"}, "Avec --messages-file : chaque ligne est NOM=TEXTE et donne la constante _NOM."))
    , m_unit(option({"unit"},
                    "Écrit une unité Pascal NOM, prête pour « uses NOM », dans NOM.pas (ou --output) : la liste "
                    "dans son interface, la fonction decode déclarée là et définie dans son implémentation. "
                    "N'affiche qu'un résumé, sans les textes.",
                    "NOM"))
    , m_show(option({"show"}, "Affiche la liste (ou l'unité) écrite, textes en clair compris, même avec --unit ou "
                              "--messages-file, qui n'affichent sinon qu'un résumé pour le journal de construction."))
    , m_reload(option({"reload"}, "Affiche la liste déjà enregistrée au lieu d'en écrire une."))
    , m_verify(option({"verify"}, "Vérifie que chaque constante de la liste FICHIER (CODE.DTA par défaut) "
                                  "redonne le message de son commentaire."))
    , m_checkBinary(option({"check-binary"},
                           "Cherche en clair, dans le fichier PROGRAMME, le texte de chaque constante des listes "
                           "ou unités LISTE... (CODE.DTA par défaut), déchiffrée sous sa clé (dans son codage, en "
                           "UTF-8 et en UTF-16LE), et ceux de --texts : dit chaque endroit où il est, avec sa "
                           "section (code, données, ressources), et échoue aussi sur une constante qui ne se "
                           "déchiffre pas en texte. Prouve qu'une simple recherche de texte ne les trouve pas, pas "
                           "qu'un lecteur du programme ne peut les retrouver.",
                           "PROGRAMME"))
    , m_texts(option({"texts"},
                     "Avec --check-binary : cherche aussi les textes de FICHIER, en UTF-8, un par ligne "
                     "(- : entrée standard), qu'aucune liste ne tient (l'auteur des informations de version, "
                     "par exemple) ; le rapport les nomme par leur ligne, jamais par leur texte.",
                     "FICHIER"))
    , m_help(option({"h", "help"}, "Affiche cette aide."))
    , m_version(option({"v", "version"}, "Affiche la version."))
{
    m_parser.setApplicationDescription(QStringLiteral(
        "Chiffre des messages sous une clé et écrit leur liste de constantes Pascal dans\n"
        "CODE.DTA, puis l'affiche. La clé peut aussi venir de la variable OMBRELIS_KEY.\n"
        "Avec --verify, vérifie une liste existante ; avec --check-binary, cherche ses\n"
        "messages en clair dans un programme."));
    // An option left out of this list is never recognised: Qt would report it as unknown, and
    // isSet on it would stay false.
    m_parser.addOptions({m_decoder, m_output, m_key, m_keyFile, m_randomKey, m_keyEnv, m_encoding, m_messagesFile, m_named,
                         m_unit, m_show, m_reload, m_verify, m_checkBinary, m_texts, m_help, m_version});
    // One positional syntax serves every mode: parse reads these arguments as messages when
    // writing, and as listing paths for --verify and --check-binary.
    m_parser.addPositionalArgument(QStringLiteral("messages"),
                                   QStringLiteral("Messages 1 à 5 ; un argument vide laisse sa case vide. "
                                                  "Avec --verify : la liste à lire ; avec --check-binary, "
                                                  "les listes ou unités."),
                                   QStringLiteral("[MESSAGE1 ... MESSAGE5]"));
}

std::optional<CliRequest::Mode> CliParser::chosenMode() const
{
    using Mode = CliRequest::Mode;
    // Help and Version come first in this table and return at once. So "--verify --help" gives
    // Help, while any two of the other three are refused.
    const std::pair<const QCommandLineOption *, Mode> modes[] = {
        {&m_help, Mode::Help}, {&m_version, Mode::Version}, {&m_reload, Mode::Reload},
        {&m_verify, Mode::Verify}, {&m_checkBinary, Mode::CheckBinary},
    };
    std::optional<Mode> chosen;
    for (const auto &[option, mode] : modes) {
        if (!m_parser.isSet(*option))
            continue;
        if (mode == Mode::Help || mode == Mode::Version)
            return mode;
        // For example, with "--reload --verify", Reload is chosen first and Verify then reaches
        // this refusal.
        if (chosen)
            refuse(QStringLiteral("--reload, --verify et --check-binary s'excluent"));
        chosen = mode;
    }
    // None of these options set gives nullopt, which parse reads as Write.
    return chosen;
}

CliRequest CliParser::parse(const QStringList &arguments)
{
    // Qt fails on an unknown option or on an option missing its value. Only the first case gets
    // the hint about "--".
    if (!m_parser.parse(arguments)) {
        // What was taken for an option may be a message that begins with
        // "-", or the value of an option left without one: it is not repeated.
        if (!m_parser.unknownOptionNames().isEmpty())
            refuse(QStringLiteral("option inconnue ; un message qui commence par « - » se donne après « -- »"));
        refuse(m_parser.errorText());
    }

    // This runs before the mode is known. So even "--help -k a -k b" is refused, and chosenMode
    // may refuse too before Help returns.
    refuseRepeated();
    CliRequest request;
    request.mode = chosenMode().value_or(CliRequest::Mode::Write);
    // Help and Version skip every later check, so stray messages or keys beside --help are
    // ignored.
    if (request.mode == CliRequest::Mode::Help || request.mode == CliRequest::Mode::Version)
        return request;

    if (m_parser.isSet(m_key))
        request.key.key = m_parser.value(m_key);
    if (m_parser.isSet(m_keyFile))
        request.key.keyFile = m_parser.value(m_keyFile);
    request.key.random = m_parser.isSet(m_randomKey);
    if (m_parser.isSet(m_keyEnv))
        request.key.variable = m_parser.value(m_keyEnv);
    if (m_parser.isSet(m_messagesFile))
        request.messagesFile = m_parser.value(m_messagesFile);
    if (m_parser.isSet(m_unit))
        request.unitName = m_parser.value(m_unit);
    request.named = m_parser.isSet(m_named);
    request.decoder = m_parser.isSet(m_decoder);
    request.show = m_parser.isSet(m_show);
    // When --check-binary is unset, the value is an empty string; it is read only in CheckBinary
    // mode.
    request.program = m_parser.value(m_checkBinary);
    if (m_parser.isSet(m_texts))
        request.textsFile = m_parser.value(m_texts);
    if (m_parser.isSet(m_encoding)) {
        // An unknown name gives nullopt, refused just below. An unset --encoding leaves strings
        // empty, so each mode applies its own default.
        request.strings = ombrelis::listingFormFromName(m_parser.value(m_encoding));
        if (!request.strings) {
            refuse(QStringLiteral("codage inconnu : --encoding prend windows-1252, utf-8 ou unicode"));
        }
    }
    const QStringList positional = m_parser.positionalArguments();
    // Only writing takes the positionals as messages; the other modes read them as paths below.
    if (request.mode == CliRequest::Mode::Write)
        request.messages = positional;
    // This is set for every mode, and may itself refuse an extra --verify file.
    request.listingPath = listingPath(request, positional);
    if (request.mode == CliRequest::Mode::CheckBinary)
        request.listingPaths = searchedListings(request, positional);
    // This comes last because it reads the fields set above, including both path results.
    refuseIncompatible(request);
    return request;
}

// The listing read or written: --output, or a reader's one argument, or
// else the default of the run.
QString CliParser::listingPath(const CliRequest &request, const QStringList &positional) const
{
    using Mode = CliRequest::Mode;
    // For example, "--verify -o a b" counts 1 positional plus --output, which is 2, and is
    // refused.
    const bool reads = request.mode == Mode::Verify || request.mode == Mode::CheckBinary;
    if (request.mode == Mode::Verify && positional.size() + int(m_parser.isSet(m_output)) > 1)
        refuse(QStringLiteral("--verify prend un seul fichier"));
    // --output wins over a positional path. The rest of a reader's positionals are left to
    // searchedListings.
    if (m_parser.isSet(m_output))
        return m_parser.value(m_output);
    // Reload also reaches here, but any positional given to it is refused later in
    // refuseIncompatible.
    if (reads && !positional.isEmpty())
        return positional.first();
    // Writing a unit without --output names its file after the unit, e.g. --unit Textes gives
    // Textes.pas.
    if (request.mode == Mode::Write && request.unitName)
        return *request.unitName + QStringLiteral(".pas");
    return ombrelis::CodeFileName;
}

// The listings --check-binary reads: --output and the arguments, or else
// CODE.DTA unless --texts gives the texts to search.
QStringList CliParser::searchedListings(const CliRequest &request, const QStringList &positional) const
{
    QStringList paths = positional;
    // Putting --output first keeps it first in the report order.
    if (m_parser.isSet(m_output))
        paths.prepend(m_parser.value(m_output));
    // With only --texts the list stays empty, and just those texts are searched.
    if (paths.isEmpty() && !request.textsFile)
        paths << ombrelis::CodeFileName;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // indexOf gives the first occurrence. For example, in ["a", "b", "a"], i=2 finds 0 and is
        // refused. The comparison is of the strings as typed, so "./a" and "a" count as different
        // files.
        if (paths.indexOf(paths[i]) != i)
            refuse(QStringLiteral("--check-binary : le fichier %1 est donné deux fois").arg(paths[i]));
    }
    // Standard input can be read only once, whether by a listing given as "-" or by --texts -.
    const auto fromInput = std::count_if(paths.cbegin(), paths.cend(), isStandardInput)
        + int(request.textsFile && isStandardInput(*request.textsFile));
    if (fromInput > 1)
        refuse(QStringLiteral("--check-binary : une seule liste, ou --texts, peut lire l'entrée standard"));
    return paths;
}

// A value given twice would silently be the last one: a key typed in a
// script and another added by hand, say.
void CliParser::refuseRepeated() const
{
    // Only options that take a value are listed. A flag given twice means the same as once.
    for (const QCommandLineOption *option :
         {&m_output, &m_key, &m_keyFile, &m_keyEnv, &m_encoding, &m_messagesFile, &m_unit, &m_checkBinary, &m_texts}) {
        if (m_parser.values(*option).size() > 1)
            refuse(QStringLiteral("--%1 est donnée deux fois").arg(option->names().constLast()));
    }
}

void CliParser::refuseIncompatible(const CliRequest &request) const
{
    using Mode = CliRequest::Mode;
    // Each source counts at most once, so for example --key with --random-key makes 2 and is
    // refused.
    const int keySources = int(bool(request.key.key)) + int(bool(request.key.keyFile))
        + int(bool(request.key.variable)) + int(request.key.random);
    if (keySources > 1)
        refuse(QStringLiteral("une seule clé : --key, --key-file, --key-env ou --random-key"));
    // Both would read standard input, and the first reader would leave nothing for the second.
    if (request.key.keyFile && isStandardInput(*request.key.keyFile) && request.messagesFile
        && isStandardInput(*request.messagesFile))
        refuse(QStringLiteral("--key-file - et --messages-file - ne peuvent lire tous deux l'entrée standard"));
    // These inputs only serve writing, so every reading mode refuses any of them.
    const bool writes = request.key.isGiven() || request.messagesFile || request.named || request.unitName;
    if (request.textsFile && request.mode != Mode::CheckBinary)
        refuse(QStringLiteral("--texts ne va qu'avec --check-binary"));
    switch (request.mode) {
    case Mode::Write:
        refuseIncompatibleWrite(request);
        break;
    case Mode::Reload:
        // Reload reads its listing only from --output or the default path, so positionals are
        // refused too.
        if (writes || !m_parser.positionalArguments().isEmpty())
            refuse(QStringLiteral("--reload ne prend ni clé ni message"));
        break;
    case Mode::Verify:
        if (writes)
            refuse(QStringLiteral("--verify ne prend ni clé ni message"));
        break;
    case Mode::CheckBinary:
        if (writes)
            refuse(QStringLiteral("--check-binary ne prend ni clé ni message"));
        // The program must be a named file, since the search opens it with openForReading.
        if (isStandardInput(request.program))
            refuse(QStringLiteral("--check-binary - : le programme se lit dans un fichier"));
        break;
    case Mode::Help:
    case Mode::Version:
        break;
    }
}

void CliParser::refuseIncompatibleWrite(const CliRequest &request) const
{
    // In write mode standard output carries the display, so the listing cannot also go there.
    if (isStandardInput(request.listingPath))
        refuse(QStringLiteral("--output - : la liste s'écrit dans un fichier, la sortie standard reçoit l'affichage"));
    if (request.messagesFile && !request.messages.isEmpty())
        refuse(QStringLiteral("les messages viennent soit des arguments, soit de --messages-file"));
    if (request.named && !request.messagesFile)
        refuse(QStringLiteral("--named ne va qu'avec --messages-file"));
    // Five positional messages at most, matching the window's message fields; a messages file has
    // no such bound here.
    if (!request.messagesFile && request.messages.size() > MaxPositionalMessages)
        refuse(QStringLiteral("%1 messages au plus").arg(MaxPositionalMessages));
    if (request.decoder && request.unitName)
        refuse(QStringLiteral("--decoder ne va pas avec --unit : l'unité contient déjà decode"));
    // printsDisplay is false for --messages-file without --show. So "--messages-file m.txt
    // --decoder" is refused, while adding --show lets it through.
    if (request.decoder && !request.printsDisplay()) {
        refuse(QStringLiteral("--decoder complète l'affichage, que --messages-file ne donne qu'avec --show ; "
                              "ou écrivez une unité avec --unit"));
    }
}
