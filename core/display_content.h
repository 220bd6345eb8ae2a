#pragma once

#include "code_file.h"

#include <QStringList>

namespace ombrelis {

// Writes the listing, then returns what the display shows: the file read
// back, one empty line and, when ajouteDecrypte is set, the decoder text.
QStringList saveAndShow(const QString &cle, const MessageSlots &messages, bool ajouteDecrypte,
                        const QString &path = CodeFileName);

// The listing last saved at path, followed by one empty line.
QStringList reloadDisplay(const QString &path = CodeFileName);

} // namespace ombrelis
