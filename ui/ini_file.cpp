/*
 * Holds a settings file as a list of text lines and reads or rewrites key=value entries within
 * bracketed sections. Section and key names are matched without regard to case, and lines that are
 * not touched stay as they were. load reads the file, setValue edits the lines in memory, and save
 * writes them back through saveAtomically after creating the folder.
 */
#include "ini_file.h"

#include "atomic_save.h"
#include "io_error.h"
#include "listing_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isSectionHeader(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

QString keyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty one, so the first run starts with no settings.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        throw ombrelis::ListingError(ombrelis::ListingError::Kind::InputOutput,
                                     QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    }
    return fromText(file.readAll());
}

IniFile IniFile::fromText(const QByteArray &bytes)
{
    IniFile ini;
    // Latin-1 maps every byte to one character and back, so that nothing in
    // the file is changed by rewriting it.
    ini.m_lines = QString::fromLatin1(bytes).split(u'\n');
    for (QString &line : ini.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Text ending in a newline splits with a final empty string: "a\n" gives "a" and "", and the
    // empty string is dropped so that toText writes "a\n" back, not "a\n\n".
    if (ini.m_lines.constLast().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

qsizetype IniFile::sectionStart(const QString &section) const
{
    const QString header = u'[' + section + u']';
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // The first matching header wins, and the returned index is the line just after it.
        if (m_lines[i].trimmed().compare(header, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype start) const
{
    qsizetype end = start;
    // A section runs up to the next header line or to the end of the file.
    while (end < m_lines.size() && !isSectionHeader(m_lines[end]))
        ++end;
    return end;
}

qsizetype IniFile::keyLine(qsizetype start, qsizetype end, const QString &key) const
{
    for (qsizetype i = start; i < end; ++i) {
        if (keyOf(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype start = sectionStart(section);
    if (start < 0)
        return std::nullopt;
    const qsizetype line = keyLine(start, sectionEnd(start), key);
    if (line < 0)
        return std::nullopt;
    // Only the first "=" splits the line: "Left = 10 " gives "10".
    return m_lines[line].mid(m_lines[line].indexOf(u'=') + 1).trimmed();
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    qsizetype start = sectionStart(section);
    if (start < 0) {
        // A blank line separates a new section from the text before it, unless that text already
        // ends in a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines << QString();
        m_lines << u'[' + section + u']';
        start = m_lines.size();
    }
    const qsizetype end = sectionEnd(start);
    const QString line = key + u'=' + value;
    const qsizetype existing = keyLine(start, end, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the section's last key, before the blank lines that separate it
    // from the next one.
    qsizetype insertAt = end;
    // With "[A]", "x=1", "", "[B]", start is 1 and end is 3; insertAt steps back to 2, giving
    // "[A]", "x=1", "y=2", "", "[B]".
    while (insertAt > start && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
}

QByteArray IniFile::toText() const
{
    QByteArray text;
    for (const QString &line : m_lines)
        text += line.toLatin1() + '\n';
    return text;
}

void IniFile::save(const QString &path) const
{
    // Missing parent folders are created first, and a failure throws the last system error.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        ombrelis::throwIoError(ombrelis::lastSystemError());
    ombrelis::saveAtomically(toText(), path);
}
