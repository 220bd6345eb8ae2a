#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Messages such as a program keeps (French texts with accents), the same for
// every run of the benchmarks, and the forms --check-binary searches them
// in, as it makes them, each distinct form once.
QStringList benchMessages(int count);
QList<QByteArray> searchedForms(const QStringList &messages);
