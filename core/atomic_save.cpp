#include "core/atomic_save.h"

#include "core/io_error.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace ombrelis {

void saveAtomically(const QByteArray &bytes, const QString &path)
{
    // QSaveFile refuses a directory without telling the system's reason.
    if (QFileInfo(path).isDir())
        throwIoError(EISDIR);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwIoError(lastSystemError());
    if (file.write(bytes) != bytes.size() || !file.flush())
        throwIoError(lastSystemError()); // the destructor removes the temporary file
    if (!file.commit())
        throwIoError(lastSystemError());
}

} // namespace ombrelis
