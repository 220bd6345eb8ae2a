#pragma once

#include <QString>

namespace ombrelis {

// The French text for a failed file operation, from the system's error
// number as left by that operation.
QString ioErrorText(int systemError);

// The system's error number of the file operation that just failed.
int lastSystemError();

[[noreturn]] void throwIoError(int systemError);

} // namespace ombrelis
