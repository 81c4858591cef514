#include "prependfileoperation.h"

#include "committedfile.h"
#include "errors.h"
#include "fileio.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace LumoUpdater {

PrependFileOperation::PrependFileOperation(Tavlo::AbstractPackageManager *core)
    : TextFileOperation(core)
{
    setName(QStringLiteral("PrependFile"));
}

bool PrependFileOperation::performOperation()
{
    if (!checkArgumentCount(2, 4, tr("<filename> <text to prepend> [UNDOOPERATION, \"\"]")))
        return false;

    const QString path = filePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(StepFailure, tr("Cannot open file \"%1\" for reading: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    // Written beside the file and renamed over it, so a failed write keeps the
    // old content; unbuffered, so that a short write shows at the write.
    Tavlo::CommittedFile saveFile(path);
    saveFile.setDirectWriteFallback(true);
    const auto open = [&saveFile] { return saveFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered); };
    if (!openForWriting(open, [&saveFile] { return saveFile.errorString(); }))
        return false;
    try {
        // A short write is an error too, not a shorter file.
        Tavlo::blockingWrite(saveFile.device(), textBytes() + content);
    } catch (const Tavlo::Error &) {
        saveFile.cancelWriting();
    }
    if (!saveFile.commit()) {
        setWriteError(saveFile.errorString());
        return false;
    }
    return true;
}

QByteArray PrependFileOperation::editedContent(const QByteArray &before) const
{
    return textBytes() + before;
}

QString PrependFileOperation::missingBackupError() const
{
    return tr("Cannot find backup file for \"%1\".").arg(QDir::toNativeSeparators(filePath()));
}

} // namespace LumoUpdater
