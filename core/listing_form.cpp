/*
 * Maps each listing form to the encoding of its texts and to the names used by the command line,
 * the settings and the user.
 */
#include "core/listing_form.h"

namespace ombrelis {

TextEncoding textEncoding(ListingForm strings)
{
    // Both UTF-8 forms, strings and byte arrays, share one encoding.
    return strings == ListingForm::Windows1252Strings ? TextEncoding::Windows1252 : TextEncoding::Utf8;
}

QString listingFormName(ListingForm strings)
{
    switch (strings) {
    case ListingForm::Windows1252Strings: return QStringLiteral("windows-1252");
    case ListingForm::Utf8Strings: return QStringLiteral("utf-8");
    // This case leaves the switch so that the return below it yields "unicode".
    case ListingForm::Utf8ByteArrays: break;
    }
    return QStringLiteral("unicode");
}

std::optional<ListingForm> listingFormFromName(const QString &name)
{
    // Searching AllListingForms keeps this the inverse of listingFormName: "UTF-8" gives
    // Utf8Strings, and an unknown name gives nullopt.
    for (const ListingForm strings : AllListingForms) {
        if (name.compare(listingFormName(strings), Qt::CaseInsensitive) == 0)
            return strings;
    }
    return std::nullopt;
}

QString listingFormTitle(ListingForm strings)
{
    switch (strings) {
    case ListingForm::Windows1252Strings: return QStringLiteral("chaînes Windows-1252 : textes d'Europe de l'Ouest");
    case ListingForm::Utf8Strings: return QStringLiteral("chaînes UTF-8 : tout texte");
    case ListingForm::Utf8ByteArrays: break;
    }
    return QStringLiteral("tableaux d'octets : tout texte, sûr pour Delphi 2009+");
}

} // namespace ombrelis
