#pragma once

#include "core/listing_form.h"

#include <QStringList>

namespace ombrelis {

// The Pascal source of decode() for a listing made for the strings given,
// shown after a listing on request so that the program can recover its
// texts. Each must stay the exact counterpart of ombrelis::encode(), give
// the text in whatever strings the program holds, and compile without a
// hint under range and overflow checks.
QStringList DecoderLines(ListingForm strings);

// The first lines of DecoderLines(): decode()'s heading, as a unit's
// interface declares it.
QStringList decoderHeading(ListingForm strings);

} // namespace ombrelis
