#include "consumeoutputoperation.h"

#include "globals.h"
#include "abstractpackagemanager.h"
#include "utils.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <climits>

namespace Tavlo {

ConsumeOutputOperation::ConsumeOutputOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("ConsumeOutput"));
}

void ConsumeOutputOperation::setWaits(int finishWaitMs, int pauseMs)
{
    m_finishWaitMs = finishWaitMs;
    m_pauseMs = pauseMs;
}

void ConsumeOutputOperation::backup()
{
}

bool ConsumeOutputOperation::performOperation()
{
    if (!checkArgumentCount(2, INT_MAX, tr("<to be saved installer key name> <executable> "
                                           "[argument1] [argument2] [...]"))) {
        return false;
    }

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(StepFailure, tr("Needed installer object in %1 operation is empty.").arg(name()));
        return false;
    }

    const QStringList args = arguments();
    const QString key = args.at(0);
    const QString executable = args.at(1);
    if (key.isEmpty()) {
        setError(StepFailure, tr("Cannot save the output of \"%1\" to an empty installer key value.")
                 .arg(QDir::toNativeSeparators(executable)));
        return false;
    }

    const QStringList programArguments = args.mid(2);
    QByteArray output;
    QString lastError;
    for (int attempt = 0; output.isEmpty(); ++attempt) {
        if (attempt == Attempts) {
            qCWarning(lcInstallerInstallLog).noquote()
                << "Cannot get any query output from executable" << executable
                << (lastError.isEmpty() ? QString() : QStringLiteral("(%1)").arg(lastError));
            break;
        }

        QProcess process;
        process.start(executable, programArguments, QIODevice::ReadOnly);
        if (process.waitForFinished(m_finishWaitMs)) {
            if (process.exitStatus() == QProcess::CrashExit) {
                qCWarning(lcInstallerInstallLog) << executable << programArguments
                    << "crashed with exit code" << process.exitCode()
                    << "standard output: " << process.readAllStandardOutput()
                    << "error output: " << process.readAllStandardError();
                setError(StepFailure, tr("Failed to run command: \"%1\": %2")
                         .arg(QDir::toNativeSeparators(executable), process.errorString()));
                return false;
            }
            output.append(process.readAllStandardOutput());
        } else if (process.error() != QProcess::UnknownError) {
            lastError = process.errorString();
        }
        if (output.isEmpty())
            uiDetachedWait(m_pauseMs);
        if (process.state() != QProcess::NotRunning) {
            qCWarning(lcInstallerInstallLog).noquote() << executable
                << "process is still running, need to kill it.";
            process.kill();
            process.waitForFinished(m_finishWaitMs);
        }
    }

    core->setValue(key, QString::fromLocal8Bit(output.trimmed()));
    return true;
}

bool ConsumeOutputOperation::undoOperation()
{
    return true;
}

bool ConsumeOutputOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
