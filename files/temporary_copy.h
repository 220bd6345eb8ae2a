#pragma once

#include "files/descriptor.h"
#include "files/save_target.h"

#include <QByteArray>

#include <memory>

namespace ombrelis {

// A temporary copy beside a save's target, ".NAME.ombrelis-PID-XXXXXX",
// readable by the user alone until it is given the target's attributes, and
// locked while it lives; removed unless it took the target's place.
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

    enum class Rename { Done, NameTaken };
    // Renames the copy to the target's name: over the file that stands
    // there when the target had one, else only to a free name where the
    // file system can tell (NameTaken when another entry took it). Throws
    // an InputOutput Failure when another file took the copy's name, a
    // FileFault when the system fails the rename.
    Rename takePlaceOf(const SaveTarget &target);

private:
    explicit TemporaryCopy(const SaveTarget &target);
    bool create(const SaveTarget &target);
    bool holdsTheCopy() const;
    [[noreturn]] void throwCopyReplaced(const SaveTarget &target) const;

    Descriptor m_directory;
    QByteArray m_name;
    Descriptor m_fd;
    bool m_named = true; // the copy's name still names the copy, to be removed
};

// A save killed before its rename leaves its copy: the copies of our naming
// beside target whose writer is gone (no process of that number and no lock
// on it), that are regular files of the user or of the target's owner (whom
// a copy is given), are removed. A directory that cannot be read is left as
// it is.
void removeStaleCopies(const SaveTarget &target);

} // namespace ombrelis
