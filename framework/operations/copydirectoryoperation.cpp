#include "copydirectoryoperation.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

namespace {

const QString scFiles = QStringLiteral("files");

// Stores the list as "files" however the copy ends.
class AutoPush
{
    Q_DISABLE_COPY(AutoPush)

public:
    explicit AutoPush(LumoUpdater::UpdateOperation *operation)
        : m_operation(operation)
    {}
    ~AutoPush() { m_operation->setValue(scFiles, m_list); }

    QStringList m_list;

private:
    LumoUpdater::UpdateOperation *m_operation;
};

// The directory the copy is placed relative to: the path itself when it ends
// in a separator, else its parent.
QString baseOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator()))
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir::cleanPath(info.absolutePath());
}

bool isInside(const QString &path, const QString &directory)
{
    return path == directory || path.startsWith(directory + QLatin1Char('/'))
        || (directory.endsWith(QLatin1Char('/')) && path.startsWith(directory));
}

} // namespace

CopyDirectoryOperation::CopyDirectoryOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("CopyDirectory"));
}

void CopyDirectoryOperation::backup()
{
}

bool CopyDirectoryOperation::performOperation()
{
    if (!checkArgumentCount(2, 3, tr("<source> <target> [\"forceOverwrite\"]")))
        return false;

    const QStringList args = parsePerformOperationArguments();
    const bool overwrite = args.count() > 2;
    if (overwrite && args.at(2) != QLatin1String("forceOverwrite")) {
        setError(ArgumentError, tr("Invalid argument in %1: Third argument needs to be forceOverwrite, "
                                   "if specified.").arg(name()));
        return false;
    }

    const QString source = args.at(0);
    const QString target = args.at(1);
    for (const QString &path : {source, target}) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isDir()) {
            setError(ArgumentError, tr("Invalid argument in %1: Directory \"%2\" is invalid.")
                     .arg(name(), QDir::toNativeSeparators(baseOf(path))));
            return false;
        }
    }

    const QString sourceBase = baseOf(source);
    const QString targetBase = baseOf(target);
    const QString copiedRoot = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    // The copy's own top directory, which the walk does not list, comes first,
    // so that no file below it depends on the order of the walk.
    const QDir sourceBaseDir(sourceBase);
    const QString copiedTop = targetBase + QLatin1Char('/') + sourceBaseDir.relativeFilePath(copiedRoot);
    if (!QDir().mkpath(copiedTop)) {
        setError(ArgumentError, tr("Cannot create directory \"%1\".").arg(QDir::toNativeSeparators(copiedTop)));
        return false;
    }
    AutoPush autoPush(this);

    QDirIterator it(copiedRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString destination = targetBase + QLatin1Char('/') + sourceBaseDir.relativeFilePath(entry);
        if (!copyEntry(entry, destination, overwrite, copiedRoot, sourceBase, targetBase,
                       &autoPush.m_list)) {
            return false;
        }
    }
    return true;
}

bool CopyDirectoryOperation::copyEntry(const QString &source, const QString &destination,
                                       bool overwrite, const QString &copiedRoot,
                                       const QString &sourceBase, const QString &targetBase,
                                       QStringList *files)
{
    const QFileInfo info(source);
    if (info.isSymLink()) {
        // Only links into the copied tree follow it; any other target stays
        // as it is, also one beside the tree that shares the base.
        QString linkTarget = QDir::cleanPath(info.symLinkTarget());
        if (isInside(linkTarget, copiedRoot))
            linkTarget = targetBase + QLatin1Char('/') + QDir(sourceBase).relativeFilePath(linkTarget);
        if (overwrite && !removeExisting(destination))
            return false;
        QFile link(linkTarget);
        if (!link.link(destination)) {
            setError(StepFailure, tr("Cannot create link \"%1\" to \"%2\": %3")
                     .arg(QDir::toNativeSeparators(destination), QDir::toNativeSeparators(linkTarget),
                          link.errorString()));
            return false;
        }
    } else if (info.isDir()) {
        if (!QDir().mkpath(destination)) {
            setError(ArgumentError, tr("Cannot create directory \"%1\".")
                     .arg(QDir::toNativeSeparators(destination)));
            return false;
        }
        return true;
    } else {
        if (overwrite && !removeExisting(destination))
            return false;
        if (!copyFile(source, destination))
            return false;
    }
    files->prepend(destination);
    emit outputTextChanged(destination);
    return true;
}

bool CopyDirectoryOperation::removeExisting(const QString &destination)
{
    const QFileInfo existing(destination);
    if (!existing.exists() && !existing.isSymLink())
        return true;
    if (deleteFileNowOrLater(destination))
        return true;
    setError(StepFailure, tr("Failed to overwrite \"%1\".").arg(QDir::toNativeSeparators(destination)));
    return false;
}

bool CopyDirectoryOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;
    if (!checkArgumentCount(2, 3))
        return false;

    const QStringList files = value(scFiles).toStringList();
    for (const QString &path : files) {
        if (!QFile::remove(path)) {
            setError(ArgumentError, tr("Cannot remove file \"%1\".").arg(QDir::toNativeSeparators(path)));
            return false;
        }
        // Fails, as it should, while the directory still holds something.
        QDir().rmdir(QFileInfo(path).absolutePath());
        emit outputTextChanged(path);
    }
    setValue(scFiles, QStringList());
    return true;
}

bool CopyDirectoryOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
