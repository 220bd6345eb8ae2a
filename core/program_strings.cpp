#include "core/program_strings.h"

namespace ombrelis {

TextEncoding textEncoding(ProgramStrings strings)
{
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
    case ProgramStrings::Windows1252: return QStringLiteral("chaînes 8 bits Windows-1252");
    case ProgramStrings::Utf8: return QStringLiteral("chaînes 8 bits UTF-8");
    case ProgramStrings::Unicode: break;
    }
    return QStringLiteral("chaînes 16 bits Unicode");
}

} // namespace ombrelis
