/*
 * Passes the slot messages through slotMessages, then checkedListingInput with the key and string
 * form.
 */
#include "support/slot_listing.h"

ombrelis::ListingInput slotInput(const QString &cle, const ombrelis::MessageSlots &messages,
                                 ombrelis::ListingForm strings)
{
    return ombrelis::checkedListingInput(cle, ombrelis::slotMessages(messages), strings);
}
