#include "files/unit_file.h"

#include "base/failure.h"
#include "core/code_unit.h"
#include "core/unit_recognition.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ombrelis {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw Failure(Failure::Kind::RefusedInput, message);
}

// The unit already at path, if any, must be one this tool wrote, of that
// name, in this version or an earlier one: an upgrade does not stop a build.
void refuseReplacingOtherThanUnit(const QString &path, const QString &name)
{
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return;
    const QString refusal = QStringLiteral("%1 existe et n'est pas l'unité %2 qu'écrit ombrelis-cli : il n'est pas "
                                           "remplacé")
                                .arg(path, name);
    try {
        if (isUnitWrittenByOmbrelis(readListingFile(path), name))
            return;
    } catch (const Failure &) {
    }
    refuse(refusal);
}

// Free Pascal looks in each directory for NAME.pp before NAME.pas, each as
// the program writes the name, then in small letters, then in capitals:
// a file found before path in its directory is the unit compiled, and the
// one written would change nothing.
QString earlierUnitFile(const QString &name, const QString &path)
{
    const QFileInfo written(path);
    for (const QString &extension : {QStringLiteral(".pp"), QStringLiteral(".pas")}) {
        for (const QString &candidate : {name + extension, (name + extension).toLower(), (name + extension).toUpper()}) {
            if (candidate == written.fileName())
                return {};
            // The same file under another name (a link, or a file system
            // that does not tell capitals from small letters) is the unit.
            if (const QFileInfo other(written.dir(), candidate);
                other.exists() && other.canonicalFilePath() != written.canonicalFilePath())
                return other.filePath();
        }
    }
    return {};
}

} // namespace

QString unitFileProblem(const QString &name, const QString &path)
{
    // On a file system that tells capitals from small letters, Free Pascal
    // tries the name as the program writes it, in small letters, and in
    // capitals, the extension with it.
    QStringList found{name + QStringLiteral(".pas"), name + QStringLiteral(".pp"),
                      name.toLower() + QStringLiteral(".pas"), name.toLower() + QStringLiteral(".pp"),
                      name.toUpper() + QStringLiteral(".PAS"), name.toUpper() + QStringLiteral(".PP")};
    found.removeDuplicates();
    if (found.contains(QFileInfo(path).fileName()))
        return {};
    return QStringLiteral("le compilateur cherche l'unité %1 dans %2 ou %3, non dans %4")
        .arg(name, found.mid(0, found.size() - 1).join(QStringLiteral(", ")), found.last(), path);
}

WrittenFile writeUnit(const ListingInput &input, const QString &name, const QString &path)
{
    const QByteArray checkedName = checkedUnitName(name, input);
    if (const QString problem = unitFileProblem(name, path); !problem.isEmpty())
        refuse(problem);
    if (const QString earlier = earlierUnitFile(name, path); !earlier.isEmpty()) {
        refuse(QStringLiteral("le compilateur prendrait l'unité %1 dans %2, qu'il trouve avant %3")
                   .arg(name, earlier, path));
    }
    refuseReplacingOtherThanUnit(path, name);
    const QByteArray unit = codeUnit(input, checkedName);
    return {unit, writeChangedCodeFile(unit, path)};
}

} // namespace ombrelis
