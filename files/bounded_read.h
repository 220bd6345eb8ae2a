#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

namespace ombrelis {

// "Impossible d'ouvrir le fichier NAME": a file that cannot be opened.
QString cannotOpenText(const QString &name);

// Opens a file for reading without ever waiting: only a regular file is
// opened (a FIFO, a device, a directory or a socket is refused at once, so
// that nothing blocks on a writer that never comes or reads without end).
// Throws an InputOutput Failure, cannotOpen followed by the reason.
std::unique_ptr<QFile> openForReading(const QString &path, const QString &cannotOpen);

// Reads the whole file, refusing one larger than bound with a TooLarge
// Failure carrying tooLarge; never reads more than bound + 1 bytes. A read
// the system fails names the file by its fileName().
QByteArray readAtMost(QFile &file, qint64 bound, const QString &tooLarge);

// The first line of the file, without its end (CR LF, LF or CR), reading no
// further than its end, so that a line typed at a terminal is taken at once;
// at most bound bytes.
QByteArray readFirstLine(QFile &file, qint64 bound);

} // namespace ombrelis
