#pragma once

#include <QIcon>

// The pictures of the OK and close buttons, drawn here rather than read from
// the style's image files, which would load Qt's image-format plug-ins at
// start-up.
QIcon okGlyph();
QIcon closeGlyph();
