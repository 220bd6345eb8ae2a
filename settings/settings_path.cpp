/*
 * Builds the path from the generic configuration location and the executable's name without its
 * last suffix, adding an upper-case ".INI".
 */
#include "settings/settings_path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString settingsFilePath()
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return directory + u'/' + executable + QStringLiteral(".INI");
}
