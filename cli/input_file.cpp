/*
 * Maps the path "-" to standard input and any other path to ombrelis::openForReading, so that
 * every reader of a key, messages or a listing accepts a pipe.
 */
#include "cli/input_file.h"

#include "base/failure.h"
#include "files/bounded_read.h"
#include "files/io_error.h"

#include <cstdio>

bool isStandardInput(const QString &path)
{
    return path == QLatin1String("-");
}

QString inputName(const QString &path)
{
    return isStandardInput(path) ? QStringLiteral("l'entrée standard") : path;
}

std::unique_ptr<QFile> openInput(const QString &path, const QString &cannotOpen)
{
    if (!isStandardInput(path))
        return ombrelis::openForReading(path, cannotOpen);
    auto file = std::make_unique<QFile>();
    // On failure the last system error becomes the reason that follows cannotOpen.
    if (!file->open(stdin, QIODevice::ReadOnly)) {
        const QString why = ombrelis::ioErrorText(ombrelis::lastSystemError());
        throw ombrelis::Failure(ombrelis::Failure::Kind::InputOutput, ombrelis::fileFailureText(cannotOpen, why));
    }
    return file;
}
