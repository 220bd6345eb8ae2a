#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ombrelis {

// Where a search reads the bytes it looks through, one block after another.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Copies the next bytes into `into`, at most as many as it holds, and
    // says how many: 0 at the end only. A source that cannot read throws
    // what its caller understands, and never gives 0 for it: a search that
    // stopped there would call absent what it never saw.
    virtual std::size_t read(std::span<char> into) = 0;
};

// Bytes held in memory, given out as asked.
class MemoryBytes final : public ByteSource
{
public:
    explicit MemoryBytes(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    std::size_t read(std::span<char> into) override;

    // How many bytes were given out.
    std::size_t position() const { return m_position; }

private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};

} // namespace ombrelis
