#pragma once

#include <QString>

#include <functional>

// The French message of the ListingError that operation throws, or
// "(no error)" when it succeeds.
QString listingErrorOf(const std::function<void()> &operation);
