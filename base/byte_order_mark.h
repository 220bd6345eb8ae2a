#pragma once

#include <QByteArray>

namespace ombrelis {

// A byte order mark that an editor put first in a UTF-8 file is no part of
// its text: files read as UTF-8 are read without it.
inline constexpr char Utf8ByteOrderMark[] = "\xef\xbb\xbf";
bool startsWithByteOrderMark(const QByteArray &bytes);
QByteArray withoutByteOrderMark(const QByteArray &bytes);

} // namespace ombrelis
