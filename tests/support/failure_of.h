#pragma once

#include <QString>

#include <functional>

// The French message of the Failure that operation throws, or "(no error)"
// when it succeeds.
QString failureOf(const std::function<void()> &operation);
