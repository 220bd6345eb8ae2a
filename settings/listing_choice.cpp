/*
 * Reads and writes the listing encoding name as the Encoding key of the Listing section, through
 * IniFile's case-insensitive lookup.
 */
#include "settings/listing_choice.h"

#include "settings/ini_file.h"

namespace {

const QString Section = QStringLiteral("Listing");
const QString Key = QStringLiteral("Encoding");

} // namespace

std::optional<QString> storedListingEncoding(const IniFile &ini)
{
    return ini.value(Section, Key);
}

void storeListingEncoding(IniFile &ini, const QString &name)
{
    ini.setValue(Section, Key, name);
}
