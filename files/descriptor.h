/*
 * Owns a file descriptor, -1 meaning none, closing it when replaced or destroyed; it moves but
 * cannot be copied.
 */
#pragma once

#include <QtGlobal>

#include <utility>

#include <unistd.h>

namespace ombrelis {

// A file descriptor, closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
    // Self-move keeps the descriptor: release() empties it first, so reset() closes nothing and
    // puts it back.
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }
    Q_DISABLE_COPY(Descriptor)

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace ombrelis
