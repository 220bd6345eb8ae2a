#pragma once

#include "core/listing_input.h"

// The input the window makes of its key and five message fields, slot 1
// first, as the tests give it.
ombrelis::ListingInput slotInput(const QString &cle, const ombrelis::MessageSlots &messages,
                                 ombrelis::ListingForm strings = ombrelis::ListingForm::Windows1252Strings);
