#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <map>
#include <optional>
#include <ostream>

// One entry of a directory tree as lstat shows it, with its content.
struct FileState
{
    char kind = '?'; // as ls shows it: '-' file, 'd', 'l', 'p' FIFO, 's' socket, 'c' or 'b' device
    unsigned mode = 0; // permission, set-id and sticky bits
    uid_t owner = 0;
    gid_t group = 0;
    dev_t device = 0; // the numbers of a device node
    QByteArray data;  // the bytes of a regular file, where a link leads
    // Its extended attributes (its ACL among them) by name, but the
    // "security." ones, which the security modules give each new file.
    std::map<QByteArray, QByteArray> attributes;

    bool operator==(const FileState &) const = default;
};

void PrintTo(const FileState &state, std::ostream *out);

// Every entry under root, by its path from root; links are not followed.
using TreeState = std::map<QString, FileState>;
TreeState treeState(const QString &root);

// Each helper makes the named entry in the current directory or fails the
// test (a fatal GoogleTest failure) or skips it; callers check
// HasFatalFailure() and IsSkipped().
void makeFifo(const QString &name);
void makeSocket(const QString &name);
void makeLink(const QString &target, const QString &name, std::optional<uid_t> owner = std::nullopt);
void changeOwner(const QString &path, uid_t owner, gid_t group);

// Gives path an extended attribute, or skips the test where its file system
// keeps none of that kind.
void setAttribute(const QString &path, const char *name, const QByteArray &value);
// Adds an entry to the ACL of path with setfacl ("u:4242:rw", "d:u:4242:rw"
// for a directory's default ACL), or skips the test where there are none.
void addToAcl(const QString &path, const QString &entry);

// Skips the test (GTEST_SKIP) when the process is not root, telling why root
// is needed.
void requireRoot(const char *forWhat);
// The path of setpriv, to run a program as another user; skips the test
// when the process is not root or setpriv is not installed.
QString requireSetpriv(const char *forWhat);

// A device node of kind 'c' or 'b'; skips the test where root may not make
// one.
void makeDeviceNode(const QString &name, char kind, dev_t device);
// A block device node of a number no driver serves, so that it leads
// nowhere; skips the test when every number kept for local use is served.
void makeUnservedBlockDevice(const QString &name);

// For as long as it lives, root acts as OtherUser (its effective ids):
// the current directory and the files named are given to OtherUser first,
// so that a case that needs a user without root's rights runs for root as
// for anyone. A user who is not root stays who they are.
class AsUnprivilegedUser
{
public:
    explicit AsUnprivilegedUser(const QStringList &handedOver = {});
    ~AsUnprivilegedUser();
    AsUnprivilegedUser(const AsUnprivilegedUser &) = delete;
    AsUnprivilegedUser &operator=(const AsUnprivilegedUser &) = delete;

private:
    bool m_wasRoot;
};

// Ids of no account, that own files made for other users.
constexpr uid_t OtherUser = 4242;
constexpr uid_t ThirdUser = 4343;
