/*
 * Builds minimal ELF and PE images in memory for tests, along with UTF-16 text, a version-info
 * block and a form stream. Each builder grows a QByteArray step by step: put writes fixed-width
 * integers at header offsets and align pads content to a boundary. The header fields that point at
 * the tables are patched in once the tables' offsets are known.
 */
#include "support/program_images.h"

#include <QString>

namespace images {

namespace {

// Writes width bytes of value, lowest byte first unless bigEndian: 0x8664 over 2 bytes gives 64
// 86, or 86 64 big-endian. The image grows with zeros when at + width passes its end.
void put(QByteArray &image, qsizetype at, quint64 value, int width, bool bigEndian = false)
{
    if (image.size() < at + width)
        image.resize(at + width, '\0');
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        image[at + i] = char((value >> shift) & 0xff);
    }
}

void align(QByteArray &image, qsizetype to)
{
    // Rounds the size up to a multiple of to: 70 bytes aligned to 8 becomes 72.
    image.resize((image.size() + to - 1) / to * to, '\0');
}

} // namespace

QByteArray elf(const QList<Section> &sections, bool wide, bool bigEndian)
{
    // 64 bytes are reserved for the file header in both classes; e_ident byte 4 gives the class (2
    // for 64-bit), byte 5 the byte order (2 for big-endian) and byte 6 the version.
    QByteArray image(64, '\0');
    image.replace(0, 4, "\x7f" "ELF");
    image[4] = char(wide ? 2 : 1);
    image[5] = char(bigEndian ? 2 : 1);
    image[6] = 1;
    // The names table begins with an empty name, so offset 0 means no name.
    QByteArray names(1, '\0');
    QList<quint64> nameAt;
    QList<quint64> offsets;
    for (const Section &section : sections) {
        nameAt << quint64(names.size());
        names += section.name + '\0';
        align(image, 8);
        offsets << quint64(image.size());
        // A noBits section gets an offset but no bytes, while its header still gives its size.
        if (!section.noBits)
            image += section.bytes;
    }
    const quint64 namesName = quint64(names.size());
    names += QByteArray(".shstrtab") + '\0';
    const quint64 namesOffset = quint64(image.size());
    image += names;
    align(image, 8);
    const qsizetype entry = wide ? 64 : 40;
    const quint64 table = quint64(image.size());
    // Two entries more than there are sections: the null entry at index 0 and the names table at
    // the end.
    const qsizetype count = sections.size() + 2;
    image.append(QByteArray(entry * count, '\0'));
    const auto header = [&](qsizetype index, quint64 name, quint64 type, quint64 flags, quint64 offset,
                            quint64 size) {
        // Field offsets differ between 32-bit and 64-bit section headers, which are 40 and 64
        // bytes long.
        const qsizetype at = qsizetype(table) + index * entry;
        put(image, at, name, 4, bigEndian);
        put(image, at + 4, type, 4, bigEndian);
        put(image, at + 8, flags, wide ? 8 : 4, bigEndian);
        put(image, at + (wide ? 0x18 : 0x10), offset, wide ? 8 : 4, bigEndian);
        put(image, at + (wide ? 0x20 : 0x14), size, wide ? 8 : 4, bigEndian);
    };
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Section &section = sections[i];
        // Type 1 is program data and type 8 is no-bits; section i takes header i + 1, after the
        // null entry.
        header(i + 1, nameAt[i], section.noBits ? 8 : 1, section.flags, offsets[i], quint64(section.bytes.size()));
    }
    // Type 3 marks a string table.
    header(count - 1, namesName, 3, 0, namesOffset, quint64(names.size()));
    // Patches e_shoff, e_shentsize, e_shnum and e_shstrndx into the file header.
    put(image, wide ? 0x28 : 0x20, table, wide ? 8 : 4, bigEndian);
    put(image, wide ? 0x3a : 0x2e, quint64(entry), 2, bigEndian);
    put(image, wide ? 0x3c : 0x30, quint64(count), 2, bigEndian);
    put(image, wide ? 0x3e : 0x32, quint64(count - 1), 2, bigEndian);
    return image;
}

QByteArray pe(const QList<Section> &sections)
{
    constexpr qsizetype PeAt = 0x80;
    constexpr qsizetype OptionalHeader = 0xf0;
    QByteArray image(PeAt, '\0');
    image.replace(0, 2, "MZ");
    // The offset of the PE signature goes at 0x3c, where readers look for it.
    put(image, 0x3c, PeAt, 4);
    image += QByteArray("PE\0\0", 4);
    const qsizetype coff = image.size();
    image.append(QByteArray(20 + OptionalHeader, '\0'));
    // Writes the x86-64 machine, the section count and the optional header's size; the optional
    // header itself stays zeroed.
    put(image, coff, 0x8664, 2);
    put(image, coff + 2, quint64(sections.size()), 2);
    put(image, coff + 16, OptionalHeader, 2);
    const qsizetype table = image.size();
    image.append(QByteArray(40 * sections.size(), '\0'));
    QByteArray strings(4, '\0');
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Section &section = sections[i];
        const qsizetype at = table + 40 * i;
        QByteArray name = section.name;
        if (name.size() > 8) {
            // A long name becomes '/' followed by its offset in the string table; the first one is
            // "/4", after the table's four-byte size.
            name = '/' + QByteArray::number(strings.size());
            strings += section.name + '\0';
        }
        // Replacing with equal lengths overwrites the name field without moving anything.
        image.replace(at, name.size(), name);
        // Each section's raw data starts on a 0x200 boundary.
        align(image, 0x200);
        // Writes the virtual size, the raw size and the raw data pointer; the virtual address
        // stays 0.
        put(image, at + 8, quint64(section.bytes.size()), 4);
        put(image, at + 16, quint64(section.bytes.size()), 4);
        put(image, at + 20, quint64(image.size()), 4);
        put(image, at + 36, section.flags, 4);
        image += section.bytes;
    }
    // The table is added only when a long name used it: its size, counting itself, goes first, and
    // its offset goes in the symbol table pointer.
    if (strings.size() > 4) {
        put(strings, 0, quint64(strings.size()), 4);
        put(image, coff + 8, quint64(image.size()), 4);
        image += strings;
    }
    return image;
}

qint64 contentOffset(const QByteArray &image, const QByteArray &bytes)
{
    // Returns the first occurrence, or -1 when absent, so the bytes must appear only once in the
    // image.
    return image.indexOf(bytes);
}

QByteArray utf16(const QString &value)
{
    QByteArray bytes;
    for (const QChar c : value)
        bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return bytes;
}

// wLength, wValueLength, wType, the key, then padding and the value: the
// fixed information is left out, a reader needs only the length and key.
QByteArray versionInfo(const QString &value)
{
    // wLength is patched last, once the block is whole; for value "X" it is 6 + 32 + 4 + 24 + 4 =
    // 70 bytes.
    QByteArray block(6, '\0');
    block += utf16(QStringLiteral("VS_VERSION_INFO")) + QByteArray(2, '\0');
    block += QByteArray(4, '\0');
    block += utf16(QStringLiteral("CompanyName")) + QByteArray(2, '\0');
    block += utf16(value) + QByteArray(2, '\0');
    put(block, 0, quint64(block.size()), 2);
    return block;
}

QByteArray formStream(const QByteArray &caption)
{
    // The literal's 26 bytes are given explicitly because it holds a NUL-free but length-counted
    // prefix; the caption's length is written as one byte before it, so captions are kept under
    // 256 bytes.
    return QByteArray("TPF0\x06TForm1\x05" "Form1\x07" "Caption\x06", 26) + char(caption.size()) + caption
        + QByteArray(2, '\0');
}

} // namespace images
