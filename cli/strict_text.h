#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text given on the command line or in the environment, taken from its
// bytes. Qt would silently turn bytes that are not UTF-8 into U+FFFD and
// drop a leading byte order mark, and another key or message than the one
// given would be enciphered: such text is refused instead, with a
// RefusedInput Failure naming it (what: "La variable OMBRELIS_KEY").
QString strictText(const QByteArray &bytes, const QString &what);

// The arguments of ombrelis-cli, program name first, each as strictText
// takes it ("L'argument 3", counted after the program's name).
QStringList strictArguments(const QList<QByteArray> &arguments);
