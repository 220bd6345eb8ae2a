/*
 * Keeps a settings file as a list of text lines and edits it one line at a time, so that lines no
 * call touches keep their bytes. load reads a bounded amount and hands it to fromText, which also
 * records the byte order mark and the first line's ending. value and setValue find a key through
 * sectionStart, sectionEnd and keyLine, which all work on indices into the same line list. toText
 * joins the lines back into bytes, and save checks their size before it creates the directory and
 * replaces the file.
 */
#include "settings/ini_file.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "files/atomic_save.h"
#include "files/bounded_read.h"
#include "files/io_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Trimming drops the carriage return that lines keep, so a CR LF header still matches. Any
// bracketed text counts, whatever lies inside the brackets.
bool isSectionHeader(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// A line without '=' gives an empty key, so blank and comment lines never match a named key; " Key
// = 1" gives "Key".
QString keyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

} // namespace

// A missing path gives an IniFile with no lines, so setValue and save then start a new file
// instead of failing.
IniFile IniFile::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const std::unique_ptr<QFile> file =
        ombrelis::openForReading(path, ombrelis::cannotOpenText(path));
    return fromText(ombrelis::readAtMost(
        *file, MaxSettingsBytes,
        QStringLiteral("Le fichier %1 dépasse %2 octets : ce n'est pas un fichier de réglages")
            .arg(path)
            .arg(MaxSettingsBytes)));
}

IniFile IniFile::fromText(const QByteArray &bytes)
{
    IniFile ini;
    // An editor's byte order mark would hide the first section; it is
    // written back as it was.
    ini.m_byteOrderMark = ombrelis::startsWithByteOrderMark(bytes);
    // Latin-1 maps every byte to one character and back, so that nothing in
    // the file is changed by rewriting it.
    // Lines keep a carriage return that ends them, so that a file written
    // with CR LF is rewritten so, and lines we add follow its habit.
    ini.m_lines = QString::fromLatin1(ombrelis::withoutByteOrderMark(bytes)).split(u'\n');
    // Splitting "a" plus a line feed gives "a" and an empty last piece. Dropping that piece lets
    // toText, which ends every line with a line feed, give back the same bytes.
    if (ini.m_lines.constLast().isEmpty())
        ini.m_lines.removeLast();
    // The first line alone decides: "[A]\r" gives "\r", so lines added later end in CR LF.
    ini.m_lineEnd = !ini.m_lines.isEmpty() && ini.m_lines.constFirst().endsWith(u'\r') ? QStringLiteral("\r")
                                                                                       : QString();
    return ini;
}

// The header is compared trimmed and without case, so "[listing]\r" matches section Listing. Only
// the first matching header is found, and the result is the index just after it.
qsizetype IniFile::sectionStart(const QString &section) const
{
    const QString header = u'[' + section + u']';
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].trimmed().compare(header, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype start) const
{
    qsizetype end = start;
    while (end < m_lines.size() && !isSectionHeader(m_lines[end]))
        ++end;
    return end;
}

// With a key written twice in a section, the first occurrence is the one read and the one
// replaced.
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
    // The text after the first '=' is trimmed: "Encoding = utf-8\r" gives "utf-8", and "Key="
    // gives an empty string, not nothing.
    return m_lines[line].mid(m_lines[line].indexOf(u'=') + 1).trimmed();
}

std::optional<int> IniFile::intValue(const QString &section, const QString &key) const
{
    const std::optional<QString> text = value(section, key);
    bool ok = false;
    const int number = text ? text->toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    qsizetype start = sectionStart(section);
    if (start < 0) {
        // A new section is set apart by one blank line carrying the file's line end, unless the
        // file is empty or already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines << m_lineEnd;
        m_lines << u'[' + section + u']' + m_lineEnd;
        start = m_lines.size();
    }
    const qsizetype end = sectionEnd(start);
    const qsizetype existing = keyLine(start, end, key);
    if (existing >= 0) {
        const bool carriageReturn = m_lines[existing].endsWith(u'\r');
        // The whole line is rewritten with the caller's spelling of the key, losing its former
        // spacing, but it keeps its own carriage return.
        m_lines[existing] = key + u'=' + value + (carriageReturn ? QStringLiteral("\r") : QString());
        return;
    }
    // After the section's last key, before the blank lines that separate it
    // from the next one.
    qsizetype insertAt = end;
    // With lines "[A]", "x=1", "" and "[B]", end is the index of "[B]". The blank line is stepped
    // over, so the new key follows "x=1".
    while (insertAt > start && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, key + u'=' + value + m_lineEnd);
}

QByteArray IniFile::toText() const
{
    QByteArray text = m_byteOrderMark ? QByteArray(ombrelis::Utf8ByteOrderMark) : QByteArray();
    for (const QString &line : m_lines)
        text += line.toLatin1() + '\n';
    return text;
}

void IniFile::save(const QString &path) const
{
    const QByteArray text = toText();
    if (text.size() > MaxSettingsBytes) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::TooLarge,
                                QStringLiteral("Le fichier %1 dépasserait %2 octets : les réglages n'y sont pas enregistrés")
                                    .arg(path)
                                    .arg(MaxSettingsBytes));
    }
    // An empty name is left to the save, which names the fault in French.
    const QString directory = QFileInfo(path).absolutePath();
    if (!path.isEmpty() && !QDir().mkpath(directory)) {
        const QString why = QStringLiteral("le dossier %1 ne peut être créé").arg(directory);
        throw ombrelis::Failure(ombrelis::Failure::Kind::InputOutput,
                                ombrelis::fileFailureText(ombrelis::cannotSaveText(path), why));
    }
    ombrelis::saveAtomically(text, path);
}
