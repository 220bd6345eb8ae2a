#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The largest settings file read; a larger one is reported, not read.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

// A settings file in the classic INI format ("[Section]" headers, "Key=Value"
// lines), read and rewritten so that whatever it holds besides the keys we
// set, other sections included, stays as it was. Section and key names are
// compared without regard to case.
class IniFile
{
public:
    // A missing file, or a symbolic link to none, reads as empty. Never
    // waits and never reads past MaxSettingsBytes: throws an InputOutput
    // Failure when the file is not a regular one or cannot be read, a
    // TooLarge one when it is larger than the bound.
    static IniFile load(const QString &path);
    static IniFile fromText(const QByteArray &bytes);

    std::optional<QString> value(const QString &section, const QString &key) const;
    // The key's value as an integer; nothing when absent or not a number.
    std::optional<int> intValue(const QString &section, const QString &key) const;
    // Replaces the key's value where it stands, or appends it to its section.
    void setValue(const QString &section, const QString &key, const QString &value);

    QByteArray toText() const;
    // Replaces the file only once the new text is written whole; throws an
    // InputOutput Failure on failure. A text over MaxSettingsBytes, which
    // load() would refuse, is not written: the file stays as it was and a
    // TooLarge Failure says so.
    void save(const QString &path) const;

private:
    qsizetype sectionStart(const QString &section) const;
    qsizetype sectionEnd(qsizetype start) const;
    qsizetype keyLine(qsizetype start, qsizetype end, const QString &key) const;

    QStringList m_lines;
    QString m_lineEnd; // what ends a line before its line feed: "\r" in CR LF files
    bool m_byteOrderMark = false;
};
