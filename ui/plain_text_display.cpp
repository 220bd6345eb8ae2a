/*
 * Puts only the selection's plain text on the clipboard, dropping any formatting.
 */
#include "ui/plain_text_display.h"

#include <QMimeData>
#include <QTextDocumentFragment>

QMimeData *PlainTextDisplay::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}
