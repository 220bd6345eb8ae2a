#pragma once

#include <QTranslator>

// French for the texts that QCommandLineParser writes itself (headings of the
// help, its stock options, its usage errors), so that the whole command-line
// tool speaks French without depending on installed Qt translations.
class FrenchParserTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
};
