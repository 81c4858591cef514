#include "textfileoperation.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace LumoUpdater {

namespace {
const QString scBackupKey = QStringLiteral("backupOfFile");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Null when the file cannot be read; empty bytes when it is empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray content = file.readAll();
    if (content.isNull())
        content = QByteArray("");
    return content;
}
} // namespace

TextFileOperation::TextFileOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{}

TextFileOperation::~TextFileOperation()
{
    // The backup stays for an undo in a later process, unless there will be none.
    if (skipUndoOperation())
        deleteFileNowOrLater(value(scBackupKey).toString());
}

QString TextFileOperation::filePath() const
{
    return arguments().value(0);
}

QByteArray TextFileOperation::textBytes() const
{
    return arguments().value(1).toUtf8();
}

void TextFileOperation::backup()
{
    const QString path = filePath();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    // The name stays even when the copy fails: undo then finds no backup and
    // leaves the file alone instead of deleting it.
    QString backupName = backupFileName(path);
    if (backupName.isEmpty())
        backupName = path + QLatin1String(".nobackup");
    setValue(scBackupKey, backupName);
    QFile file(path);
    if (!file.copy(backupName)) {
        setError(StepFailure, tr("Cannot backup file \"%1\": %2")
                 .arg(native(path), file.errorString()));
    }
}

bool TextFileOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    const QString path = filePath();
    const QString backupName = value(scBackupKey).toString();
    if (!backupName.isEmpty() && !QFile::exists(backupName)) {
        const QString error = missingBackupError();
        if (error.isEmpty()) {
            qCWarning(Tavlo::lcInstallerInstallLog).noquote()
                << tr("Warning: Cannot find backup file for \"%1\". Undo will be skipped.").arg(native(path));
            return true;
        }
        setError(StepFailure, error);
        return false;
    }

    // A file changed since perform is kept aside rather than lost.
    const QByteArray before = backupName.isEmpty() ? QByteArray("") : contentOf(backupName);
    const QByteArray now = contentOf(path);
    bool removed = false;
    if (!now.isNull() && now != editedContent(before)) {
        const QString keptName = backupFileName(path);
        removed = !keptName.isEmpty() && QFile::rename(path, keptName);
        if (removed) {
            qCWarning(Tavlo::lcInstallerInstallLog).noquote()
                << tr("The file \"%1\" was changed after it was edited; it is kept as \"%2\".")
                   .arg(native(path), native(keptName));
        }
    } else {
        removed = deleteFileNowOrLater(path);
    }
    if (!removed) {
        setError(StepFailure, tr("Cannot restore backup file for \"%1\".").arg(native(path)));
        return false;
    }
    if (backupName.isEmpty())
        return true;

    QFile backupFile(backupName);
    if (!backupFile.rename(path)) {
        setError(StepFailure, tr("Cannot restore backup file for \"%1\": %2")
                 .arg(native(path), backupFile.errorString()));
        return false;
    }
    return true;
}

bool TextFileOperation::testOperation()
{
    return true;
}

bool TextFileOperation::openForWriting(const std::function<bool()> &open,
                                       const std::function<QString()> &errorString)
{
    if (open())
        return true;

    // A file that can be moved but not written (a running program) is
    // replaced by a writable copy of itself.
    const QString path = filePath();
    if (!QFile::exists(path)) {
        setWriteError(errorString());
        return false;
    }
    const QString aside = backupFileName(path);
    QFile original(path);
    if (aside.isEmpty() || !original.rename(aside)) {
        setWriteError(original.errorString());
        return false;
    }
    QFile moved(aside);
    if (!moved.copy(path)) {
        setWriteError(moved.errorString());
        QFile::remove(path);
        moved.rename(path);
        return false;
    }
    const bool opened = open();
    if (!opened)
        setWriteError(errorString());
    deleteFileNowOrLater(aside);
    return opened;
}

void TextFileOperation::setWriteError(const QString &reason)
{
    setError(StepFailure, tr("Cannot open file \"%1\" for writing: %2").arg(native(filePath()), reason));
}

} // namespace LumoUpdater
