/*
 * TemporaryWorkDir makes a fresh temporary directory the working directory for its lifetime and
 * returns to the previous one when destroyed. readBytes and writeBytes read or write a whole file
 * and throw std::runtime_error on failure.
 */
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

TemporaryWorkDir::TemporaryWorkDir()
    : m_previous(QDir::currentPath())
{
    // Throws if the directory could not be made or entered; the path saved beforehand lets the
    // destructor go back.
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
        throw std::runtime_error("cannot enter a temporary directory");
}

TemporaryWorkDir::~TemporaryWorkDir()
{
    QDir::setCurrent(m_previous);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
