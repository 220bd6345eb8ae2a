/*
 * Turns the program-strings choice into the encoding its texts are enciphered in, into the name
 * the command line and settings use and back, and into the title shown to the user.
 */
#include "core/program_strings.h"

namespace ombrelis {

TextEncoding textEncoding(ProgramStrings strings)
{
    // Unicode programs hold byte arrays of UTF-8, so they take UTF-8 like Utf8.
    return strings == ProgramStrings::Windows1252 ? TextEncoding::Windows1252 : TextEncoding::Utf8;
}

QString programStringsName(ProgramStrings strings)
{
    switch (strings) {
    case ProgramStrings::Windows1252: return QStringLiteral("windows-1252");
    case ProgramStrings::Utf8: return QStringLiteral("utf-8");
    case ProgramStrings::Unicode: break;
    }
    return QStringLiteral("unicode");
}

// The match ignores case, so "UTF-8" gives Utf8; an unknown name gives nullopt.
std::optional<ProgramStrings> programStringsFromName(const QString &name)
{
    for (const ProgramStrings strings : AllProgramStrings) {
        if (name.compare(programStringsName(strings), Qt::CaseInsensitive) == 0)
            return strings;
    }
    return std::nullopt;
}

QString programStringsTitle(ProgramStrings strings)
{
    switch (strings) {
    case ProgramStrings::Windows1252: return QStringLiteral("chaînes Windows-1252 : textes d'Europe de l'Ouest");
    case ProgramStrings::Utf8: return QStringLiteral("chaînes UTF-8 : tout texte");
    case ProgramStrings::Unicode: break;
    }
    return QStringLiteral("tableaux d'octets : tout texte, sûr pour Delphi 2009+");
}

} // namespace ombrelis
