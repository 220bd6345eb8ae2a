#pragma once

#include <QString>

// The application's title, taken from the executable's file name: cut at its
// first ".", every letter after the first in lower case ("ombrelis").
QString applicationTitle(const QString &executablePath);
