/*
 * Tests for and strips a UTF-8 byte order mark at the start of raw bytes.
 */
#include "base/byte_order_mark.h"

namespace ombrelis {

bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith(Utf8ByteOrderMark);
}

QByteArray withoutByteOrderMark(const QByteArray &bytes)
{
    // sizeof counts the literal's terminating zero, so subtracting one leaves the mark's own
    // length.
    return startsWithByteOrderMark(bytes) ? bytes.mid(qsizetype(sizeof(Utf8ByteOrderMark) - 1)) : bytes;
}

} // namespace ombrelis
