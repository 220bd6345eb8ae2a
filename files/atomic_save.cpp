#include "files/atomic_save.h"

#include "base/failure.h"
#include "files/io_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include "files/entry_status.h"
#include "files/file_identity.h"
#include "files/in_place_rewrite.h"
#include "files/kept_attributes.h"
#include "files/save_steps.h"
#include "files/save_target.h"
#include "files/temporary_copy.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#endif

namespace ombrelis {

namespace {

#if defined(Q_OS_LINUX)

// How many times a save looks again at a target that changed between its
// first look and its rename, before it gives up. Saves running together
// each replace it once, and an attempt with a written copy costs little: far
// more than they need, it only stops a target that never stops changing.
constexpr int MaxAttempts = 100;

// 0 once fd is on the disk, or the system's error; EINVAL is a file system
// that cannot sync, where there is nothing more to do.
int syncError(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// The rename lasts only once its directory is synced. A directory that
// cannot be opened for reading (write and search rights only) cannot be, and
// the save stands without it.
int directorySyncError(const SaveTarget &target)
{
    const Descriptor fd(::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() < 0 ? 0 : syncError(fd.get());
}

// Once the copy has taken the target's place, the new file is there: a
// failure then must say so.
[[noreturn]] void throwReplacedBut(const SaveTarget &target, const QString &what, int systemError)
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 est remplacé, mais %2 : %3").arg(target.shownPath, what, ioErrorText(systemError)));
}

enum class Standing { AsFound, Changed };

// Whether the target's name still names what was found there: that file,
// with the attributes the copy was given from it, or nothing. A change of
// its mode, owner, ACL or extended attributes moves its change time.
Standing standing(const SaveTarget &target, const std::optional<struct stat> &given)
{
    const std::optional<struct stat> now = statusOf(target.directory.get(), target.name);
    if (!now)
        return target.existing ? Standing::Changed : Standing::AsFound;
    const bool same = target.existing && given && sameFile(*now, *target.existing) && sameAttributes(*now, *given);
    return same ? Standing::AsFound : Standing::Changed;
}

enum class Replacement { Done, TargetChanged };

// The copy, written, takes the target's place with the target's attributes,
// unless the target changed since it was found: then nothing is replaced.
Replacement replaceWithCopy(TemporaryCopy &copy, const SaveTarget &target)
{
    const std::optional<struct stat> given = keepAttributes(copy.fd(), target);
    reached(SaveStep::AttributesGiven);
    // A copy that may not have reached the disk must not replace a file that has.
    if (const int error = syncError(copy.fd()))
        throwSystemFault(error);
    reached(SaveStep::CopyFlushed);
    if (standing(target, given) == Standing::Changed)
        return Replacement::TargetChanged;
    reached(SaveStep::TargetLookedAt);
    if (copy.takePlaceOf(target) == TemporaryCopy::Rename::NameTaken)
        return Replacement::TargetChanged;
    reached(SaveStep::Renamed);
    if (const int error = directorySyncError(target))
        throwReplacedBut(target, QStringLiteral("son enregistrement sur le disque n'est pas confirmé"), error);
    reached(SaveStep::DirectoryFlushed);
    return Replacement::Done;
}

// A copy beside the target holding bytes, once the copies of dead writers
// are removed; none when the directory takes no new file from the user.
std::unique_ptr<TemporaryCopy> writtenCopy(const QByteArray &bytes, const SaveTarget &target)
{
    removeStaleCopies(target);
    std::unique_ptr<TemporaryCopy> copy = TemporaryCopy::beside(target);
    if (copy) {
        copy->write(bytes);
        reached(SaveStep::CopyWritten);
    }
    return copy;
}

// The copy is written once: a target that changed (another save replaced
// it) is found again and the same copy given its attributes, so that saves
// running together each get through in a few attempts. Only a target now in
// another directory calls for a new copy. A directory that takes no new file
// from the user has a file they may write rewritten in place.
void save(const QByteArray &bytes, const QString &path, SaveTarget target)
{
    std::unique_ptr<TemporaryCopy> copy;
    for (int attempt = 1;; ++attempt) {
        if (!copy || !copy->isBeside(target))
            copy = writtenCopy(bytes, target);
        if (!copy) {
            rewriteInPlace(bytes, target);
            return;
        }
        if (replaceWithCopy(*copy, target) == Replacement::Done)
            return;
        if (attempt == MaxAttempts)
            throw Failure(Failure::Kind::InputOutput,
                          QStringLiteral("%1 change sans cesse pendant l'enregistrement : il n'est pas remplacé")
                              .arg(path));
        target = replaceableTarget(path);
    }
}

void save(const QByteArray &bytes, const QString &path)
{
    save(bytes, path, replaceableTarget(path));
}

// Whether the very file checked holds exactly bytes: opened by its name in
// the directory held, never through a link, and compared only if it is
// still that file. A file that cannot be opened or read is taken to differ.
bool holdsExactly(const SaveTarget &target, const QByteArray &bytes)
{
    if (!target.existing || target.existing->st_size != bytes.size())
        return false;
    const Descriptor fd(
        ::openat(target.directory.get(), target.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !sameFile(status, *target.existing))
        return false;
    // One byte more than expected tells a file that grew since it was checked.
    QByteArray held(bytes.size() + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < held.size()) {
        const ssize_t count = ::read(fd.get(), held.data() + total, size_t(held.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        total += count;
    }
    held.truncate(total);
    return held == bytes;
}

SaveOutcome saveChanged(const QByteArray &bytes, const QString &path)
{
    SaveTarget target = replaceableTarget(path);
    if (holdsExactly(target, bytes))
        return SaveOutcome::AlreadyThere;
    save(bytes, path, std::move(target));
    return SaveOutcome::Written;
}

#else

// Elsewhere QSaveFile follows links itself and copies the permissions; the
// kind of file and the right to write it are checked here.
void save(const QByteArray &bytes, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throwFileFault(notRegularFileText(path, 0));
    if (info.exists() && !info.isWritable())
        throwFileFault(QStringLiteral("le fichier est en lecture seule"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwSystemFault(lastSystemError());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwSystemFault(lastSystemError());
}

// A file that may not be written is left to save(), which refuses it.
SaveOutcome saveChanged(const QByteArray &bytes, const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (info.isFile() && info.isWritable() && info.size() == bytes.size() && file.open(QIODevice::ReadOnly)
        && file.read(bytes.size() + 1) == bytes) {
        return SaveOutcome::AlreadyThere;
    }
    save(bytes, path);
    return SaveOutcome::Written;
}

#endif

} // namespace

namespace {

// The system would say "not found" of an empty name or one cut at its null
// character, which is not shown. A step's fault is worded as the save of
// path.
template <typename Saving>
auto savingTo(const QString &path, Saving saving)
{
    if (path.isEmpty() || path.contains(QChar::Null)) {
        throw Failure(Failure::Kind::InputOutput,
                      fileFailureText(cannotSaveText(QString()),
                                      path.isEmpty() ? QStringLiteral("aucun nom de fichier n'est donné")
                                                     : QStringLiteral("le nom contient un caractère nul")));
    }
    try {
        return saving();
    } catch (const FileFault &fault) {
        throw Failure(Failure::Kind::InputOutput, fileFailureText(cannotSaveText(path), fault.why));
    }
}

} // namespace

void saveAtomically(const QByteArray &bytes, const QString &path)
{
    savingTo(path, [&] { save(bytes, path); });
}

SaveOutcome saveUnlessSame(const QByteArray &bytes, const QString &path)
{
    return savingTo(path, [&] { return saveChanged(bytes, path); });
}

} // namespace ombrelis
