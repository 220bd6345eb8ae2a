#pragma once

#include <QString>

#include <optional>

class IniFile;

// The strings the window makes listings for, kept from one run to the next
// in a section of the settings file of their own: "[Listing]",
// "Encoding=utf-8", by the name the command line gives them.
std::optional<QString> storedListingEncoding(const IniFile &ini);
void storeListingEncoding(IniFile &ini, const QString &name);
