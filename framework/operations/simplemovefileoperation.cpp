#include "simplemovefileoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

SimpleMoveFileOperation::SimpleMoveFileOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("SimpleMoveFile"));
}

void SimpleMoveFileOperation::backup()
{
}

bool SimpleMoveFileOperation::performOperation()
{
    if (!checkArgumentCount(2))
        return false;

    const QString source = arguments().at(0);
    const QString target = arguments().at(1);
    if (source.isEmpty() || target.isEmpty()) {
        setError(StepFailure, tr("None of the arguments can be empty: source \"%1\", target \"%2\".")
                 .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
        return false;
    }

    // The old target is moved aside, not removed, until the move has worked.
    const QFileInfo existing(target);
    QString aside;
    if (existing.exists() || existing.isSymLink()) {
        // A directory is no file to replace.
        if (!existing.isDir() || existing.isSymLink())
            aside = backupFileName(target);
        if (aside.isEmpty() || !QFile::rename(target, aside)) {
            setError(StepFailure, tr("Cannot move file from \"%1\" to \"%2\", because the target path "
                                     "exists and is not removable.")
                     .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
            return false;
        }
    }

    QFile file(source);
    if (!file.rename(target)) {
        setError(StepFailure, tr("Cannot move file \"%1\" to \"%2\": %3")
                 .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                      file.errorString()));
        if (!aside.isEmpty())
            QFile::rename(aside, target);
        return false;
    }
    deleteFileNowOrLater(aside);

    emit outputTextChanged(movingText(source, target));
    return true;
}

bool SimpleMoveFileOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;
    // A stored operation without both paths has nothing to move back.
    if (arguments().count() < 2)
        return true;

    const QString source = arguments().at(0);
    const QString target = arguments().at(1);
    QFile(target).rename(source);
    emit outputTextChanged(movingText(target, source));
    return true;
}

bool SimpleMoveFileOperation::testOperation()
{
    return true;
}

QString SimpleMoveFileOperation::movingText(const QString &from, const QString &to) const
{
    return tr("Moving file \"%1\" to \"%2\".")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

} // namespace Tavlo
