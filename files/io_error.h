#pragma once

#include <QString>

namespace ombrelis {

// Why a file operation failed, in words that follow "... : " in a message,
// from the system's error number as left by that operation: the one table
// of the system's errors.
QString ioErrorText(int systemError);

// Why a file that is not a regular file, named before, is not read or
// written: "c'est un dossier", "un tube nommé n'est pas un fichier
// ordinaire"...
QString notRegularFileText(const QString &path, unsigned mode);

// Why path, which the system says is not there, cannot be reached: "le lien
// NAME mène à un fichier absent", "le dossier NAME n'existe pas", or "le
// fichier n'existe pas".
QString missingFileText(const QString &path);

// What was being done on which file, and why: "WHAT : WHY", the one way
// every file failure is worded.
QString fileFailureText(const QString &what, const QString &why);

// "Impossible d'enregistrer le fichier NAME", or without a name for an empty one.
QString cannotSaveText(const QString &name);

// "Impossible de lire le fichier NAME", "l'entrée standard" for an unnamed one.
QString cannotReadText(const QString &name);

// The system's error number of the file operation that just failed.
int lastSystemError();

// An InputOutput Failure with only the reason, for a failure whose file the
// caller names.
[[noreturn]] void throwIoError(int systemError);

// A step of a file operation that failed for why; the operation itself
// turns it into a Failure that says what it was doing on which file.
struct FileFault
{
    QString why;
};

[[noreturn]] void throwFileFault(const QString &why);
[[noreturn]] void throwSystemFault(int systemError);

} // namespace ombrelis
