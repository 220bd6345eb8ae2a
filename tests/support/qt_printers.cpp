/*
 * Gives GoogleTest PrintTo overloads so that failed comparisons of QString, QByteArray and
 * QStringList show quoted text.
 */
#include "support/qt_printers.h"

#include <iomanip>

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII is shown as it is; a backslash and any other byte are shown as \x and
        // two hex digits, so a backslash prints as \x5c, and std::dec then restores decimal output
        // on the stream.
        if (byte >= 32 && byte < 127 && byte != '\\')
            *out << c;
        else
            *out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(byte) << std::dec;
    }
    *out << '"';
}

void PrintTo(const QStringList &lines, std::ostream *out)
{
    *out << '[';
    // Each element is compared by address with the last one, so no separator follows the last.
    for (const QString &line : lines) {
        PrintTo(line, out);
        *out << (&line == &lines.constLast() ? "" : ", ");
    }
    *out << ']';
}
