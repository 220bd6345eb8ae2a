#pragma once

#include <QString>

// A key of the greatest length, drawn from the system's secure random source
// among the ASCII letters and digits.
QString randomKey();
