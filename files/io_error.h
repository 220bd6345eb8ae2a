#pragma once

#include <QString>

namespace ombrelis {

// The French text for a failed file operation, from the system's error
// number as left by that operation.
QString ioErrorText(int systemError);

// The system's error number of the file operation that just failed.
int lastSystemError();

[[noreturn]] void throwIoError(int systemError);

// A file Ombrelis refuses to touch although the system would let it, as
// "Accès au fichier refusé".
[[noreturn]] void throwAccessDenied();

// A name that can name no file (empty, or holding a null character), refused
// before the system is asked.
[[noreturn]] void throwBadFileName();

} // namespace ombrelis
