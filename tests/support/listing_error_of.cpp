#include "listing_error_of.h"

#include "listing_error.h"

QString listingErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ombrelis::ListingError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
