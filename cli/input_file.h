#pragma once

#include <QFile>
#include <QString>

#include <memory>

// "-" names standard input wherever ombrelis-cli reads a file, so that a
// key, messages or a listing can come from a pipe.
bool isStandardInput(const QString &path);

// The file at path as errors name it: "l'entrée standard" for "-".
QString inputName(const QString &path);

// Standard input for "-", else the file as ombrelis::openForReading opens
// it: a regular file only, without ever waiting. Throws an InputOutput
// Failure, cannotOpen followed by the reason.
std::unique_ptr<QFile> openInput(const QString &path, const QString &cannotOpen);
