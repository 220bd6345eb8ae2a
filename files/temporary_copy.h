#pragma once

#include "files/descriptor.h"
#include "files/save_target.h"

#include <QByteArray>

#include <memory>

namespace ombrelis {

// A temporary copy beside a save's target, ".NAME.ombrelis-PID-XXXXXX",
// readable by the user alone until it is given the target's attributes, and
// locked while it lives; removed unless it took the target's place. Before
// it is exchanged with the target, ".COPY.FILE" is added to its name: the
// inode numbers of the copy and of the file checked.
class TemporaryCopy
{
public:
    // The copy, made; none when the directory takes no new file from the
    // user. Throws a FileFault when it cannot be made for another reason.
    static std::unique_ptr<TemporaryCopy> beside(const SaveTarget &target);
    ~TemporaryCopy();
    Q_DISABLE_COPY_MOVE(TemporaryCopy)

    int fd() const { return m_fd.get(); }
    void write(const QByteArray &bytes);
    // Whether target is in the copy's directory.
    bool isBeside(const SaveTarget &target) const;

    // Puts the copy in the target's place, provided the target is still what
    // was checked: the file then (the same one, with the attributes given
    // the copy), or nothing. False, leaving everything as it was, when
    // another entry has taken the name or the file's attributes changed
    // since. Throws an InputOutput Failure when what took the name cannot be
    // put back, or when another file took the copy's name, saying which
    // name it bears instead; a FileFault when the system fails a step.
    bool replace(const SaveTarget &target, const std::optional<struct stat> &given);

private:
    explicit TemporaryCopy(const SaveTarget &target);
    bool create(const SaveTarget &target);
    bool keepIfChecked(const SaveTarget &target, const struct stat &given);
    void nameForExchange(const SaveTarget &target);
    [[noreturn]] void throwNotPutBack(const SaveTarget &target, const QString &why) const;
    [[noreturn]] void throwCopyReplaced(const SaveTarget &target) const;

    // Whether the entry name, in the copy's directory, is the copy.
    bool holdsTheCopy(const QByteArray &name) const;
    bool stands(const SaveTarget &target, const std::optional<struct stat> &given) const;

    Descriptor m_directory;
    QByteArray m_createdName;
    QByteArray m_name;
    Descriptor m_fd;
    bool m_named = true; // the copy's name still names the copy, to be removed
};

// A save killed before its rename leaves its copy: the copies of our naming
// beside target whose writer is gone (no process of that number and no lock
// on it), that are regular files of the user or of the target's owner (whom
// a copy is given) and, named for an exchange, the copy or the file checked
// by their inode, are removed. A directory that cannot be read is left as
// it is.
void removeStaleCopies(const SaveTarget &target);

} // namespace ombrelis
