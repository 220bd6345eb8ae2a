#include "files/file_kinds.h"

#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

char kindOf(mode_t mode)
{
    // Letters as ls shows them, so a printed state reads like a listing line; ? stands for any
    // type not listed.
    switch (mode & S_IFMT) {
    case S_IFREG: return '-';
    case S_IFDIR: return 'd';
    case S_IFLNK: return 'l';
    case S_IFIFO: return 'p';
    case S_IFSOCK: return 's';
    case S_IFCHR: return 'c';
    case S_IFBLK: return 'b';
    default: return '?';
    }
}

std::map<QByteArray, QByteArray> attributesOf(const QByteArray &path)
{
    // 64 KiB buffers; on failure llistxattr gives -1, clamped to 0, so the entry simply gets no
    // attributes.
    QByteArray names(65536, Qt::Uninitialized);
    const ssize_t size = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
    std::map<QByteArray, QByteArray> attributes;
    // Each name ends in a zero byte, so the split leaves an empty last piece, skipped with the
    // security.* names.
    for (const QByteArray &name : names.left(qMax(size, ssize_t(0))).split('\0')) {
        if (name.isEmpty() || name.startsWith("security."))
            continue;
        QByteArray value(65536, Qt::Uninitialized);
        value.resize(qMax(::lgetxattr(path.constData(), name.constData(), value.data(), size_t(value.size())), ssize_t(0)));
        attributes[name] = value;
    }
    return attributes;
}

FileState stateOf(const QString &path)
{
    struct stat status;
    // lstat, so a link is described itself, not what it points to.
    if (::lstat(nativePath(path).constData(), &status) != 0)
        throw std::runtime_error("cannot lstat " + path.toStdString());
    FileState state;
    state.kind = kindOf(status.st_mode);
    // Only permission, setuid, setgid and sticky bits; the type is already in kind.
    state.mode = status.st_mode & 07777;
    state.owner = status.st_uid;
    state.group = status.st_gid;
    state.attributes = attributesOf(nativePath(path));
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        state.device = status.st_rdev;
    if (S_ISREG(status.st_mode))
        state.data = readBytes(path);
    if (S_ISLNK(status.st_mode)) {
        state.data.resize(PATH_MAX);
        // readlink adds no terminating zero and returns -1 on failure; resizing to its result, at
        // least 0, keeps exactly the target's bytes.
        state.data.resize(std::max<ssize_t>(0, ::readlink(nativePath(path).constData(), state.data.data(), PATH_MAX)));
    }
    return state;
}

std::string systemError()
{
    return std::strerror(errno);
}

} // namespace

void PrintTo(const FileState &state, std::ostream *out)
{
    *out << state.kind << ' ' << std::oct << state.mode << std::dec << ' ' << state.owner << ':' << state.group;
    if (state.kind == 'c' || state.kind == 'b')
        *out << " device " << major(state.device) << ',' << minor(state.device);
    for (const auto &[name, value] : state.attributes)
        *out << ' ' << name.constData() << '=' << value.toHex().constData();
    *out << ' ';
    PrintTo(state.data, out);
}

TreeState treeState(const QString &root)
{
    TreeState tree;
    // Hidden and system entries are included; links to directories are listed but not followed,
    // since FollowSymlinks is not asked for.
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        tree[QDir(root).relativeFilePath(path)] = stateOf(path);
    }
    return tree;
}

void makeFifo(const QString &name)
{
    ASSERT_EQ(::mkfifo(nativePath(name).constData(), 0644), 0) << systemError();
}

void makeSocket(const QString &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = nativePath(name);
    // Strictly less, so the zeroed address keeps a terminating zero after the path.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0) << systemError();
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // Read before close, which may change errno.
    const std::string error = systemError();
    ::close(fd);
    ASSERT_EQ(bound, 0) << error;
}

void makeLink(const QString &target, const QString &name, std::optional<uid_t> owner)
{
    ASSERT_EQ(::symlink(nativePath(target).constData(), nativePath(name).constData()), 0) << systemError();
    if (owner) {
        ASSERT_EQ(::lchown(nativePath(name).constData(), *owner, gid_t(-1)), 0) << systemError();
    }
}

void changeOwner(const QString &path, uid_t owner, gid_t group)
{
    ASSERT_EQ(::lchown(nativePath(path).constData(), owner, group), 0) << systemError();
}

void setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    if (::lsetxattr(nativePath(path).constData(), name, value.constData(), size_t(value.size()), 0) != 0) {
        if (errno == ENOTSUP)
            GTEST_SKIP() << "the file system of " << path.toStdString() << " keeps no attribute " << name;
        FAIL() << "cannot set " << name << " on " << path.toStdString() << ": " << systemError();
    }
}

void addToAcl(const QString &path, const QString &entry)
{
    const QString setfacl = QStandardPaths::findExecutable("setfacl");
    if (setfacl.isEmpty())
        GTEST_SKIP() << "setfacl is not installed (tools/install-packages.sh test installs it)";
    QProcess process;
    process.start(setfacl, {"-m", entry, path});
    ASSERT_TRUE(process.waitForFinished());
    const QByteArray error = process.readAllStandardError();
    if (error.contains("Operation not supported"))
        GTEST_SKIP() << "the file system of " << path.toStdString() << " keeps no ACL";
    ASSERT_EQ(process.exitCode(), 0) << error.constData();
}

void requireRoot(const char *forWhat)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << forWhat << " needs root";
}

QString requireSetpriv(const char *forWhat)
{
    requireRoot(forWhat);
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // GTEST_SKIP returns from a function of no value: the skip is recorded
    // all the same, and the caller asks IsSkipped().
    if (setpriv.isEmpty())
        [] { GTEST_SKIP() << "setpriv (util-linux) is not installed"; }();
    return setpriv;
}

void makeDeviceNode(const QString &name, char kind, dev_t device)
{
    // Kind b makes a block node, any other kind a character node.
    if (::mknod(nativePath(name).constData(), (kind == 'b' ? S_IFBLK : S_IFCHR) | 0666, device) != 0)
        GTEST_SKIP() << "this machine does not let root make a device node: " << systemError();
}

void makeUnservedBlockDevice(const QString &name)
{
    // Majors 240 to 254 are kept for local use; the first no driver holds.
    QFile devices("/proc/devices");
    ASSERT_TRUE(devices.open(QIODevice::ReadOnly));
    const QString listed = QString::fromLatin1(devices.readAll());
    const QString block = listed.mid(listed.indexOf("Block devices:"));
    for (unsigned major = 240; major < 255; ++major) {
        // A major counts as served when a line of the block section starts with it, after optional
        // spaces, followed by a space.
        if (!block.contains(QRegularExpression(QStringLiteral("(^|\\n) *%1 ").arg(major)))) {
            makeDeviceNode(name, 'b', makedev(major, 0));
            return;
        }
    }
    GTEST_SKIP() << "every block device number kept for local use is served here";
}

AsUnprivilegedUser::AsUnprivilegedUser(const QStringList &handedOver) : m_wasRoot(::geteuid() == 0)
{
    if (!m_wasRoot)
        return;
    // The working directory is handed over too, so the other user can create files in it.
    const QStringList paths = handedOver + QStringList{"."};
    for (const QString &path : paths)
        changeOwner(path, OtherUser, OtherUser);
    // Group first: once the effective user is no longer root, changing the effective group would
    // be refused.
    EXPECT_EQ(::setegid(gid_t(OtherUser)), 0) << systemError();
    EXPECT_EQ(::seteuid(OtherUser), 0) << systemError();
}

AsUnprivilegedUser::~AsUnprivilegedUser()
{
    if (!m_wasRoot)
        return;
    // Reverse order: root must be the effective user again before the group can be reset; the real
    // user stays root, which is what allows seteuid(0).
    EXPECT_EQ(::seteuid(0), 0) << systemError();
    EXPECT_EQ(::setegid(0), 0) << systemError();
}
