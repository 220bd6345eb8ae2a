#pragma once

#include "search/byte_source.h"
#include "search/program_sections.h"

class QIODevice;

namespace ombrelis {

// A device's bytes as the search reads them. A read that fails throws an
// InputOutput Failure with the system's error, or with its input/output
// error where it gives none, as the other reads do.
class DeviceBytes final : public ByteSource, public ProgramBytes
{
public:
    explicit DeviceBytes(QIODevice &device)
        : m_device(device)
    {
    }

    // From where the device stands, on to its end.
    std::size_t read(std::span<char> into) override;

    std::int64_t size() const override;
    std::optional<std::string> readAt(std::int64_t offset, std::size_t length) override;

private:
    QIODevice &m_device;
};

// The layout of the program on a device that can seek, the device's
// position left at 0; that of plain bytes for a device that cannot.
ProgramLayout readProgramLayout(QIODevice &device);

} // namespace ombrelis
