#pragma once

#include "base/failure.h"

// Exit statuses of ombrelis-cli.
enum CliExitStatus {
    CliSuccess = 0,
    CliInputOutputFailure = 1,
    CliUsageFailure = 2, // bad usage, refused input, or a file that is not a listing
    CliFinding = 3,      // --verify: a message does not conform; --check-binary: a message is in plain,
                     // or a constant deciphers to no text
};

inline CliExitStatus exitStatusFor(ombrelis::Failure::Kind kind)
{
    switch (kind) {
    case ombrelis::Failure::Kind::InputOutput:
        return CliInputOutputFailure;
    case ombrelis::Failure::Kind::RefusedInput:
    case ombrelis::Failure::Kind::NotAListing:
    case ombrelis::Failure::Kind::TooLarge:
        break;
    }
    return CliUsageFailure;
}
