/*
 * Keeps a Failure's text in std::runtime_error as UTF-8, converted back to QString when read.
 */
#include "base/failure.h"

namespace ombrelis {

Failure::Failure(Kind kind, const QString &message, int line)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_line(line)
{
}

QString Failure::message() const
{
    return QString::fromStdString(what());
}

} // namespace ombrelis
