#pragma once

#include <QString>

#include <stdexcept>

namespace ombrelis {

// A failure of a listing operation, carrying the French text shown to the user.
class ListingError : public std::runtime_error
{
public:
    enum class Kind {
        RefusedInput, // the key or a message cannot be carried by the listing
        InputOutput,  // the file system failed
    };

    ListingError(Kind kind, const QString &message);

    Kind kind() const { return m_kind; }
    QString message() const;

private:
    Kind m_kind;
};

} // namespace ombrelis
