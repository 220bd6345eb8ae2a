#pragma once

#include <QString>

#include <stdexcept>

namespace ombrelis {

// Every failure Ombrelis reports, with the French text shown to the user and
// what kind of failure it is, from which each front end decides its answer.
class Failure : public std::runtime_error
{
public:
    enum class Kind {
        RefusedInput, // the key or a message cannot be carried by a listing
        NotAListing,  // a file read as a listing is not one (line() says where)
        TooLarge,     // a file is larger than a listing can be
        InputOutput,  // the file system failed
    };

    Failure(Kind kind, const QString &message, int line = 0);

    Kind kind() const { return m_kind; }
    QString message() const;
    // The line of the file at fault, from 1; 0 for the file as a whole.
    int line() const { return m_line; }

private:
    Kind m_kind;
    int m_line;
};

} // namespace ombrelis
