#include "appendfileoperation.h"

#include "errors.h"
#include "fileio.h"

#include <QtCore/QFile>

namespace LumoUpdater {

AppendFileOperation::AppendFileOperation(Tavlo::AbstractPackageManager *core)
    : TextFileOperation(core)
{
    setName(QStringLiteral("AppendFile"));
}

bool AppendFileOperation::performOperation()
{
    if (!checkArgumentCount(2, 4, tr("<filename> <text to apply> [UNDOOPERATION, \"\"]")))
        return false;

    QFile file(filePath());
    // Unbuffered, so that a short write shows at the write.
    const auto open = [&file] { return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered); };
    if (!openForWriting(open, [&file] { return file.errorString(); }))
        return false;
    try {
        Tavlo::blockingWrite(&file, textBytes());
    } catch (const Tavlo::Error &) {
        setWriteError(file.errorString());
        return false;
    }
    if (!file.flush()) {
        setWriteError(file.errorString());
        return false;
    }
    return true;
}

QByteArray AppendFileOperation::editedContent(const QByteArray &before) const
{
    return before + textBytes();
}

QString AppendFileOperation::missingBackupError() const
{
    return QString();
}

} // namespace LumoUpdater
