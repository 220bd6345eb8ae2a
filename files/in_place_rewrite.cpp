#include "files/in_place_rewrite.h"

#include "base/failure.h"
#include "files/file_identity.h"
#include "files/io_error.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace ombrelis {

namespace {

// The file checked, opened for writing by its name: another file put there
// since is not written. O_NONBLOCK keeps a FIFO put there from blocking.
Descriptor openChecked(const SaveTarget &target)
{
    if (!target.existing) {
        throwFileFault(QStringLiteral("le dossier %1 n'accepte pas de nouveau fichier")
                           .arg(directoryName(target.directory.get())));
    }
    Descriptor fd(::openat(target.directory.get(), target.name.constData(),
                           O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throwSystemFault(errno);
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        throwSystemFault(errno);
    if (!sameFile(status, *target.existing))
        throwFileFault(QStringLiteral("un autre fichier a pris sa place pendant l'enregistrement"));
    return fd;
}

[[noreturn]] void throwPartlyWritten(const SaveTarget &target, int systemError)
{
    throw Failure(Failure::Kind::InputOutput,
                  fileFailureText(QStringLiteral("%1, réécrit sur place, peut être incomplet").arg(target.shownPath),
                                  ioErrorText(systemError)));
}

// Saves rewriting the same file at once would interleave their writes and
// cuts, leaving bytes of each or a tail of zeros: each waits for the other.
void waitForOtherRewrites(const Descriptor &fd)
{
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throwSystemFault(errno);
    }
}

} // namespace

// Written from its start, then cut to its new length, rather than emptied
// first: a failure then leaves the old bytes beyond what was written.
void rewriteInPlace(const QByteArray &bytes, const SaveTarget &target)
{
    const Descriptor fd = openChecked(target);
    waitForOtherRewrites(fd);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::pwrite(fd.get(), bytes.constData() + done, size_t(bytes.size() - done), done);
        if (written < 0 && errno != EINTR && done == 0)
            throwSystemFault(errno);
        if (written < 0 && errno != EINTR)
            throwPartlyWritten(target, errno);
        done += std::max<ssize_t>(written, 0);
    }
    if (::ftruncate(fd.get(), bytes.size()) != 0)
        throwPartlyWritten(target, errno);
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        throwPartlyWritten(target, errno);
}

} // namespace ombrelis
