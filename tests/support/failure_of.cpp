/*
 * Runs operation and returns the message of any ombrelis::Failure it throws, or "(no error)";
 * other exceptions are not caught.
 */
#include "support/failure_of.h"

#include "base/failure.h"

QString failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ombrelis::Failure &failure) {
        return failure.message();
    }
    return QStringLiteral("(no error)");
}
