#pragma once

#include "core/program_strings.h"

class IniFile;

// The strings the window makes listings for, kept from one run to the next
// in a section of the settings file of their own: "[Listing]",
// "Encoding=utf-8", with the names the command line gives them.
ombrelis::ProgramStrings storedProgramStrings(const IniFile &ini);
void storeProgramStrings(IniFile &ini, ombrelis::ProgramStrings strings);
