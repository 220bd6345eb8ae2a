#pragma once

#include <QString>

class QWidget;

// The failure's text as the error box shows it: a final "." is added when the
// text ends with a character that sorts after ".".
QString withFinalPeriod(const QString &message);

// Shows a failure in a modal error box with one OK button over window,
// titled with the application title, and returns when the user has closed it.
void showFailure(const QString &message, QWidget *window);
