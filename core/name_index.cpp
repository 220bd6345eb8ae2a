/*
 * Puts entries in the flat table by linear probing and doubles the table before it fills.
 */
#include "core/name_index.h"

#include <algorithm>

namespace ombrelis {

void NameIndex::place(const Slot &entry)
{
    // Masking stands for a modulo only because the table size stays a power of two.
    size_t slot = entry.print & (m_slots.size() - 1);
    while (m_slots[slot].print != 0)
        slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = entry;
}

void NameIndex::grow()
{
    std::vector<Slot> old(std::max<size_t>(16, 2 * m_slots.size()));
    old.swap(m_slots);
    for (const Slot &entry : old) {
        if (entry.print != 0)
            place(entry);
    }
}

} // namespace ombrelis
