/*
 * Stores the message as UTF-8 in std::runtime_error; message() converts it back.
 */
#include "listing_error.h"

namespace ombrelis {

ListingError::ListingError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

QString ListingError::message() const
{
    return QString::fromStdString(what());
}

} // namespace ombrelis
