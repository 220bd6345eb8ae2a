#pragma once

#include <QByteArray>
#include <QList>

// Small ELF and PE programs made byte by byte: headers and sections as the
// formats lay them out, to read back, cut or spoil.
namespace images {

struct Section
{
    QByteArray name;
    quint64 flags; // ELF: sh_flags; PE: Characteristics
    QByteArray bytes;
    bool noBits = false; // ELF: in memory only (.bss)
};

constexpr quint64 ElfWrite = 0x1;
constexpr quint64 ElfAlloc = 0x2;
constexpr quint64 ElfExecute = 0x4;
constexpr quint64 PeCode = 0x60000020;
constexpr quint64 PeReadOnlyData = 0x40000040;
constexpr quint64 PeDebug = 0x42000040;

// Contents first, then the names' table, then the section headers.
QByteArray elf(const QList<Section> &sections, bool wide = true, bool bigEndian = false);

// A DOS stub, the PE and COFF headers, the section table and the contents;
// names longer than eight bytes go to the string table, as "/n".
QByteArray pe(const QList<Section> &sections);

// Where a section's bytes start in an image made by elf() or pe().
qint64 contentOffset(const QByteArray &image, const QByteArray &bytes);

// A Version Info block whose strings hold value, as resource compilers
// write it; a form's stream holding a caption.
QByteArray versionInfo(const QString &value);
QByteArray formStream(const QByteArray &caption);

// value in UTF-16LE.
QByteArray utf16(const QString &value);

} // namespace images
