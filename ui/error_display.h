#pragma once

#include <QString>

// The failure's text as the error box shows it: a final "." is added when the
// text ends with a character that sorts after ".".
QString withFinalPeriod(const QString &message);

// Shows a failure in a modal error box with one OK button, titled with the
// application title, and returns when the user has closed it.
void showFailure(const QString &message);
