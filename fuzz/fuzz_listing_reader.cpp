// CODE.DTA read back into display lines, from any bytes. Properties: lines
// hold no line end; what the reader returns never depends on bytes past the
// bound it reads; a file within the bound reads as its bytes do; any bytes
// read as Windows-1252 give one character each and write back as the same
// bytes.
#include "base/failure.h"
#include "core/display_content.h"
#include "files/bounded_read.h"
#include "files/listing_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The display lines of the file read up to bound, or its failure text.
QString readBack(const QString &path, qint64 bound)
{
    try {
        const auto file = ombrelis::openForReading(path, QStringLiteral("unreadable"));
        const QByteArray bytes = ombrelis::readAtMost(*file, bound, QStringLiteral("too large"));
        return ombrelis::listingLines(bytes, ombrelis::likelyEncoding(bytes)).join(u'\n');
    } catch (const ombrelis::Failure &error) {
        return QStringLiteral("failure: ") + error.message();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("CODE.DTA"));

    const QString windows1252 = ombrelis::decodeText(bytes, ombrelis::TextEncoding::Windows1252);
    check(windows1252.size() == bytes.size());
    check(ombrelis::encodeText(windows1252, ombrelis::TextEncoding::Windows1252, QString()) == bytes);

    const QStringList lines = ombrelis::listingLines(bytes, ombrelis::likelyEncoding(bytes));
    for (const QString &line : lines)
        check(!line.contains(u'\r') && !line.contains(u'\n'));

    writeFile(path, bytes);
    check(ombrelis::reloadDisplay(ombrelis::readListingFile(path), std::nullopt) == (QStringList(lines) << QString()));

    // With a bound inside the file, any tail past the bound gives the same answer.
    if (size > 0) {
        const qint64 bound = qint64(size) / 2;
        const QString withTail = readBack(path, bound);
        writeFile(path, bytes.left(bound + 1) + QByteArray(int(size % 7) + 1, '\n'));
        check(readBack(path, bound) == withTail);
    }
    return 0;
}
