/*
 * Gives out the held bytes from the position onward, then moves the position past them.
 */
#include "search/byte_source.h"

namespace ombrelis {

std::size_t MemoryBytes::read(std::span<char> into)
{
    const std::size_t size = m_bytes.copy(into.data(), into.size(), m_position);
    m_position += size;
    return size;
}

} // namespace ombrelis
