#pragma once

#include <QString>

// The settings file: named like the executable, with ".INI", in the user's
// configuration directory ($XDG_CONFIG_HOME, by default ~/.config).
QString settingsFilePath();
