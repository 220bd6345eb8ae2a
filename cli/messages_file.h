#pragma once

#include "core/listing_input.h"

// The messages of a messages file: UTF-8 text, one message per line (CR LF,
// LF or CR). Line n is slot n and gives the constant _messN; an empty line
// is an empty slot. With named, each non-empty line is NAME=TEXT and gives
// the constant _NAME. A text between apostrophes, one inside doubled, is
// taken exactly; any other loses the blanks around it. Throws a
// RefusedInput Failure naming the file and the line for a file that is not
// UTF-8 or a line that is not NAME=TEXT or leaves an apostrophe open, an
// InputOutput or TooLarge one when the file cannot be read.
QList<ombrelis::PlainMessage> readMessagesFile(const QString &path, bool named);
