#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh empty directory made the current one for the life of the object,
// since the listing lives in the current directory.
class TemporaryWorkDir
{
public:
    TemporaryWorkDir();
    ~TemporaryWorkDir();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
