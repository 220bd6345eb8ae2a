#include "settings/listing_choice.h"

#include "settings/ini_file.h"

namespace {

const QString Section = QStringLiteral("Listing");
const QString Key = QStringLiteral("Encoding");

} // namespace

ombrelis::ProgramStrings storedProgramStrings(const IniFile &ini)
{
    // A choice the file does not hold, or one it cannot name, is the first.
    return ombrelis::programStringsFromName(ini.value(Section, Key).value_or(QString()))
        .value_or(ombrelis::ProgramStrings::Windows1252);
}

void storeProgramStrings(IniFile &ini, ombrelis::ProgramStrings strings)
{
    ini.setValue(Section, Key, ombrelis::programStringsName(strings));
}
