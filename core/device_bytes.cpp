#include "core/device_bytes.h"

#include "files/io_error.h"

#include <QIODevice>

#include <cerrno>

namespace ombrelis {

namespace {

// A failure is no end: a search that stopped there would call absent what
// it never saw.
std::size_t readOrThrow(QIODevice &device, char *into, std::size_t size)
{
    // A device that fails without a word from the system reads as the
    // system's own input/output error.
    errno = 0;
    const qint64 read = device.read(into, qint64(size));
    if (read < 0) {
        const int error = lastSystemError();
        throwIoError(error != 0 ? error : EIO);
    }
    return std::size_t(read);
}

} // namespace

std::size_t DeviceBytes::read(std::span<char> into)
{
    return readOrThrow(m_device, into.data(), into.size());
}

std::int64_t DeviceBytes::size() const
{
    return m_device.size();
}

std::optional<std::string> DeviceBytes::readAt(std::int64_t offset, std::size_t length)
{
    if (!m_device.seek(offset))
        return std::nullopt;
    std::string bytes(length, '\0');
    if (readOrThrow(m_device, bytes.data(), length) != length)
        return std::nullopt;
    return bytes;
}

ProgramLayout readProgramLayout(QIODevice &device)
{
    if (device.isSequential())
        return {};
    DeviceBytes bytes(device);
    ProgramLayout layout = ProgramLayout::read(bytes);
    device.seek(0);
    return layout;
}

} // namespace ombrelis
