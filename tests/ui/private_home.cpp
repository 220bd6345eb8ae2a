/*
 * Isolates a test process from the user's files: the settings path the program would use in the
 * real configuration directory and that file's state are recorded first, then HOME and
 * XDG_CONFIG_HOME are pointed at temporary directories. checked() compares the state again at the
 * end and turns a change into a failure. ScopedConfigHome swaps XDG_CONFIG_HOME for one scope,
 * then restores or unsets it.
 */
#include "ui/private_home.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

QString realConfigHome()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of $HOME/.config, as the XDG base
    // directory rules say.
    if (QDir::isAbsolutePath(configHome))
        return configHome;
    return qEnvironmentVariable("HOME") + QStringLiteral("/.config");
}

} // namespace

PrivateHome::FileState PrivateHome::FileState::of(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A missing file gives the default state, so two missing states compare equal; the metadata
    // change time also catches a rewrite that keeps size and modification time.
    return {true, info.size(), info.lastModified(), info.fileTime(QFileDevice::FileMetadataChangeTime)};
}

PrivateHome::PrivateHome(const char *executable)
    : m_realSettings(realConfigHome() + u'/' + QFileInfo(QFile::decodeName(executable)).completeBaseName()
                     + QStringLiteral(".INI"))
    , m_before(FileState::of(m_realSettings))
{
    if (!m_home.isValid() || !m_configHome.isValid())
        qFatal("cannot make a private home");
    // The real path and its state were taken in the initialisers, before these variables change.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
}

int PrivateHome::checked(int status) const
{
    if (FileState::of(m_realSettings) == m_before)
        return status;
    std::fprintf(stderr, "FAIL: the tests wrote %s, in the real configuration directory\n",
                 qPrintable(m_realSettings));
    // A passing run becomes 1; a failing status is kept as it is.
    return status == 0 ? 1 : status;
}

ScopedConfigHome::ScopedConfigHome(const QString &directory)
{
    // An unset variable leaves the optional empty, so the destructor unsets it rather than setting
    // it to an empty value.
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(directory));
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (m_previous)
        qputenv("XDG_CONFIG_HOME", *m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
