#pragma once

#include "core/text_encoding.h"

#include <QString>

#include <optional>

namespace ombrelis {

// The strings of the Pascal program a listing is made for. They decide the
// bytes that are enciphered, how the listing declares its constants and
// which decode() turns them back into the program's text.
enum class ProgramStrings {
    Windows1252, // 8-bit strings in Windows-1252: Delphi up to 2007
    Utf8,        // 8-bit strings in UTF-8: Lazarus, Free Pascal
    Unicode,     // 16-bit strings: Delphi 2009 and later; byte arrays of UTF-8
};

// Every choice, in the order they are offered.
inline constexpr ProgramStrings AllProgramStrings[] = {ProgramStrings::Windows1252, ProgramStrings::Utf8,
                                                       ProgramStrings::Unicode};

// The bytes the texts are enciphered as, and the listing file is written in.
TextEncoding textEncoding(ProgramStrings strings);

// "windows-1252", "utf-8" or "unicode": the choice as the command line and
// the settings file name it.
QString programStringsName(ProgramStrings strings);
std::optional<ProgramStrings> programStringsFromName(const QString &name);

// The choice as the user reads it: "chaînes 8 bits UTF-8".
QString programStringsTitle(ProgramStrings strings);

} // namespace ombrelis
