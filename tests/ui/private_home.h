#pragma once

#include "support/temporary_work_dir.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// For a whole test process: HOME and XDG_CONFIG_HOME point at temporary
// directories of their own and another one is the current directory, so that
// nothing a window writes reaches the user's files. It also watches the
// settings file the program would write in the real configuration directory.
class PrivateHome
{
public:
    // executable: the test's argv[0], which names the settings file.
    explicit PrivateHome(const char *executable);

    // status, or a failure when the real settings file was created or changed.
    int checked(int status) const;

private:
    struct FileState
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed;

        static FileState of(const QString &path);
        bool operator==(const FileState &) const = default;
    };

    QString m_realSettings;
    FileState m_before;
    QTemporaryDir m_home;
    QTemporaryDir m_configHome;
    TemporaryWorkDir m_work;
};

// Makes directory the configuration directory while it lives.
class ScopedConfigHome
{
public:
    explicit ScopedConfigHome(const QString &directory);
    ~ScopedConfigHome();
    Q_DISABLE_COPY_MOVE(ScopedConfigHome)

private:
    std::optional<QByteArray> m_previous;
};
