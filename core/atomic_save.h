#pragma once

#include <QByteArray>
#include <QString>

namespace ombrelis {

// Writes bytes to path through a temporary file beside it that replaces path
// only once it is written whole: on failure path is left as it was and no
// temporary file remains. Throws an InputOutput Failure with the French
// text for the system's error.
void saveAtomically(const QByteArray &bytes, const QString &path);

} // namespace ombrelis
