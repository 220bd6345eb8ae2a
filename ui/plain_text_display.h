#pragma once

#include <QPlainTextEdit>

// The display of the listing. What it copies or cuts goes to the clipboard
// as plain text alone: a listing pasted as rich text would land in an editor
// as formatted paragraphs.
class PlainTextDisplay : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData *createMimeDataFromSelection() const override;
};
