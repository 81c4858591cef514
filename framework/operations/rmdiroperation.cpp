#include "rmdiroperation.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace LumoUpdater {

namespace {
const QString scRemoved = QStringLiteral("removed");
}

RmdirOperation::RmdirOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Rmdir"));
    setValue(scRemoved, false);
}

RmdirOperation::~RmdirOperation() = default;

void RmdirOperation::backup()
{
}

bool RmdirOperation::performOperation()
{
    if (!checkArgumentCount(1, 3, tr("<file to remove> [UNDOOPERATION, \"\"]")))
        return false;

    const QString path = arguments().at(0);
    if (!QFileInfo(path).isDir()) {
        setError(StepFailure, tr("Cannot remove directory \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), tr("The directory does not exist.")));
        return false;
    }

    errno = 0;
    const bool removed = QDir().rmdir(path);
    const int error = errno;
    setValue(scRemoved, removed);
    if (!removed) {
        setError(StepFailure, tr("Cannot remove directory \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
        return false;
    }
    return true;
}

bool RmdirOperation::undoOperation()
{
    if (!value(scRemoved).toBool())
        return true;
    if (skipUndoOperation())
        return true;

    const QFileInfo info(arguments().value(0));
    errno = 0;
    if (!QDir(info.path()).mkdir(info.fileName())) {
        const int error = errno;
        setError(StepFailure, tr("Cannot recreate directory \"%1\": %2")
                 .arg(QDir::toNativeSeparators(info.fileName()), qt_error_string(error)));
        return false;
    }
    return true;
}

bool RmdirOperation::testOperation()
{
    return true;
}

} // namespace LumoUpdater
