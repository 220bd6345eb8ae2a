/*
 * Runs operation and returns the message of any ombrelis::Failure it throws, or "(no error)";
 * other exceptions are not caught.
 */
#include "support/listing_error_of.h"

#include "core/failure.h"

QString listingErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ombrelis::Failure &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
