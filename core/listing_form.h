#pragma once

#include "core/text_encoding.h"

#include <QString>

#include <optional>

namespace ombrelis {

// The form of a listing: the bytes its texts are enciphered as and how it
// declares its constants. Each form's decode() gives the text in whatever
// strings the program holds; the form decides which characters the texts
// may use and how much rests on the compiler's reading of the constants.
enum class ListingForm {
    Windows1252Strings, // string constants of Windows-1252: Western European texts
    Utf8Strings,        // string constants of UTF-8: any text
    Utf8ByteArrays,     // byte arrays of UTF-8: any text, read alike by every compiler
};

// Every choice, in the order they are offered.
inline constexpr ListingForm AllListingForms[] = {ListingForm::Windows1252Strings, ListingForm::Utf8Strings,
                                                  ListingForm::Utf8ByteArrays};

// The bytes the texts are enciphered as, and the listing file is written in.
TextEncoding textEncoding(ListingForm strings);

// "windows-1252", "utf-8" or "unicode": the choice as the command line and
// the settings file name it.
QString listingFormName(ListingForm strings);
std::optional<ListingForm> listingFormFromName(const QString &name);

// The choice as the user reads it: "chaînes UTF-8 : tout texte".
QString listingFormTitle(ListingForm strings);

} // namespace ombrelis
