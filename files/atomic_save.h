#pragma once

#include <QByteArray>
#include <QString>

namespace ombrelis {

// Writes bytes to path through a temporary file beside it that replaces path
// only once it is written whole and synced to the disk: on failure path is
// left as it was and no temporary file remains. A symbolic link is followed
// where the system would follow it for a program of another user (not a
// link planted by someone else in a sticky world-writable directory); what
// is replaced must be a regular file that may be written, whose owner and
// group the saver may give back: the new file has its mode, owner, group,
// extended attributes and ACL from the first instant. Where the directory
// takes no new file from the user, a file they may write is rewritten in
// place instead (see rewriteInPlace). Throws an InputOutput Failure,
// "Impossible d'enregistrer le fichier NAME : WHY" for a target refused or a
// step the system fails, "NAME n'est pas remplacé : ..." for an owner or
// attributes that cannot be given back.
void saveAtomically(const QByteArray &bytes, const QString &path);

enum class SaveOutcome { Written, AlreadyThere };

// Saves as saveAtomically() does, but leaves a file that already holds
// exactly bytes untouched, its modification time included: a build that
// recompiles what changed then recompiles nothing. The file compared is the
// one the save would replace, reached through the same links and checked
// alike; one that cannot be read is written.
SaveOutcome saveUnlessSame(const QByteArray &bytes, const QString &path);

} // namespace ombrelis
