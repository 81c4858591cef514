#include "elevatedexecuteoperation.h"

#include "environment.h"
#include "globals.h"
#include "abstractpackagemanager.h"
#include "qprocesswrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <climits>

namespace Tavlo {

namespace {

const QLatin1String scUndoExecute("UNDOEXECUTE");
const QLatin1String scWorkingDirectory("workingdirectory=");
const QLatin1String scErrorMessage("errormessage=");
const QLatin1String scShowStandardError("showStandardError");
const int StartTimeoutMs = 30000;
const int WaitSliceMs = 100;

// Takes the first argument holding the keyword (any case) out of the list,
// with every argument equal to it, and returns it without the keyword.
QString takeKeyword(QStringList *arguments, const QLatin1String &keyword)
{
    for (const QString &argument : qAsConst(*arguments)) {
        if (!argument.contains(keyword, Qt::CaseInsensitive))
            continue;
        const QString found = argument;
        arguments->removeAll(found);
        return QString(found).remove(keyword, Qt::CaseInsensitive);
    }
    return QString();
}

bool onApplicationThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

class ElevatedExecuteOperation::Private
{
public:
    enum Result { Success, Failure, RunAgain };

    explicit Private(ElevatedExecuteOperation *qq) : q(qq) {}

    Result run(QStringList &arguments, OperationType type);
    bool needsRerunWithReplacedVariables(QStringList &arguments, OperationType type);
    void setErrorMessage(const QString &message);
    void readProcessOutput();

    ElevatedExecuteOperation *const q;
    QProcessWrapper *process = nullptr;
    bool showStandardError = false;
    QString customErrorMessage;
    int waitSliceMs = WaitSliceMs;

private:
    bool waitForEnd();
};

ElevatedExecuteOperation::ElevatedExecuteOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
    , d(new Private(this))
{
    setName(QStringLiteral("Execute"));
    setRequiresUnreplacedVariables(true);
}

ElevatedExecuteOperation::~ElevatedExecuteOperation()
{
    delete d;
}

void ElevatedExecuteOperation::setWaitSliceMs(int msecs)
{
    d->waitSliceMs = msecs;
}

void ElevatedExecuteOperation::backup()
{
}

bool ElevatedExecuteOperation::performOperation()
{
    if (!checkArgumentCount(1, INT_MAX))
        return false;

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Needed installer object in \"%1\" operation is empty.")
                 .arg(name()));
        return false;
    }

    const QStringList all = arguments();
    const int marker = all.indexOf(scUndoExecute);
    QStringList args = core->replaceVariables(marker < 0 ? all : all.mid(0, marker));
    return d->run(args, Perform) == Private::Success;
}

bool ElevatedExecuteOperation::undoOperation()
{
    const QStringList all = arguments();
    const int marker = all.indexOf(scUndoExecute);
    if (marker < 0 || marker == all.count() - 1)
        return true;

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Needed installer object in \"%1\" operation is empty.")
                 .arg(name()));
        return false;
    }

    QStringList args = core->replaceVariables(all.mid(marker + 1));
    Private::Result result = d->run(args, Undo);
    if (result == Private::RunAgain) {
        qCDebug(lcInstallerInstallLog).noquote()
            << QString::fromLatin1("Failed to run undo operation \"%1\" for component %2. "
                                   "Trying again with arguments %3")
                   .arg(name(), value(QStringLiteral("component")).toString(),
                        args.join(QLatin1String(", ")));
        setError(NoError, QString());
        setErrorString(QString());
        result = d->run(args, Undo);
    }
    return result == Private::Success;
}

bool ElevatedExecuteOperation::testOperation()
{
    return true;
}

void ElevatedExecuteOperation::cancelOperation()
{
    emit cancelProcess();
}

void ElevatedExecuteOperation::Private::setErrorMessage(const QString &message)
{
    q->setErrorString(customErrorMessage.isEmpty() ? message : customErrorMessage);
}

ElevatedExecuteOperation::Private::Result
ElevatedExecuteOperation::Private::run(QStringList &arguments, OperationType type)
{
    QStringList args = arguments;

    const QString workingDirectory = takeKeyword(&args, scWorkingDirectory);
    const QString errorMessage = takeKeyword(&args, scErrorMessage);
    if (!errorMessage.isEmpty())
        customErrorMessage = errorMessage;

    if (!args.isEmpty() && args.last().endsWith(scShowStandardError)) {
        showStandardError = true;
        args.removeLast();
    }

    static const QRegularExpression codesPattern(QStringLiteral("^\\{((-?\\d+,)*-?\\d+)\\}$"));
    QList<int> allowedExitCodes { 0 };
    if (!args.isEmpty()) {
        const QRegularExpressionMatch match = codesPattern.match(args.first());
        if (match.hasMatch()) {
            allowedExitCodes.clear();
            const QStringList numbers = match.captured(1).split(QLatin1Char(','));
            for (const QString &number : numbers) {
                bool ok = false;
                const int code = number.toInt(&ok);
                // A number no exit code can have matches none, not 0.
                if (ok)
                    allowedExitCodes.append(code);
            }
            args.removeFirst();
        }
    }

    const QString callText = args.join(QLatin1Char(' '));

    if (args.count() > 1 && args.last() == QLatin1String("&")) {
        args.removeLast();
        if (QProcessWrapper::startDetached(args.first(), args.mid(1)))
            return Success;
        q->setError(UserDefinedError);
        setErrorMessage(tr("Cannot start detached: \"%1\"").arg(callText));
        return Failure;
    }

    if (args.isEmpty()) {
        q->setError(InvalidArguments);
        setErrorMessage(tr("Invalid arguments in %1: no program to run is left after the "
                           "keywords.").arg(q->name()));
        return Failure;
    }

    const QString program = args.takeFirst();
    process = new QProcessWrapper;
    if (!workingDirectory.isEmpty()) {
        process->setWorkingDirectory(workingDirectory);
        qCDebug(lcInstallerInstallLog) << "ElevatedExecuteOperation setWorkingDirectory:"
                                       << workingDirectory;
    }

    const QProcessEnvironment environment = LumoUpdater::Environment::instance().applyTo(
        QProcessEnvironment::systemEnvironment());
    process->setEnvironment(environment.toStringList());

    if (showStandardError)
        process->setProcessChannelMode(QProcessWrapper::MergedChannels);

    QObject::connect(q, &ElevatedExecuteOperation::cancelProcess, process, &QProcessWrapper::cancel);
    QEventLoop loop;
    const bool mainThread = onApplicationThread();
    if (mainThread)
        QObject::connect(process, &QProcessWrapper::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, SIGNAL(readyRead()), q, SLOT(readProcessOutput()), Qt::DirectConnection);

    process->start(program, args, QIODevice::ReadWrite);
    qCDebug(lcInstallerInstallLog) << program << "started, arguments:"
                                   << args.join(QLatin1Char(' '));

    const bool ok = mainThread ? process->waitForStarted(StartTimeoutMs) : waitForEnd();

    Result result = Success;
    if (!ok) {
        q->setError(UserDefinedError);
        setErrorMessage(tr("Cannot start: \"%1\": %2").arg(callText, process->errorString()));
        result = needsRerunWithReplacedVariables(arguments, type) ? RunAgain : Failure;
    }

    if (mainThread && process->state() != QProcess::NotRunning)
        loop.exec();
    // A program in the elevated-rights server reports its output through a
    // poll that a finished wait may have come before.
    readProcessOutput();

    q->setValue(QStringLiteral("ExitCode"), process->exitCode());

    if (ok) {
        // Merged standard error went out with the output already.
        const QByteArray errorOutput = showStandardError ? QByteArray()
                                                         : process->readAllStandardError();
        if (!errorOutput.isEmpty())
            qCWarning(lcInstallerInstallLog).noquote() << QString::fromLocal8Bit(errorOutput);

        if (process->exitStatus() == QProcess::CrashExit) {
            q->setError(UserDefinedError);
            setErrorMessage(tr("Program crashed: \"%1\"").arg(callText));
            result = Failure;
        } else if (!allowedExitCodes.contains(process->exitCode())) {
            if (needsRerunWithReplacedVariables(arguments, type)) {
                result = RunAgain;
            } else {
                q->setError(UserDefinedError);
                setErrorMessage(tr("Execution failed (Unexpected exit code: %1): \"%2\"")
                                .arg(QString::number(process->exitCode()), callText));
                result = Failure;
            }
        }
    }

    delete process;
    process = nullptr;
    return result;
}

// Off the main thread nobody runs this thread's events while we wait, and a
// cancel arrives as a queued call: wait in slices and deliver them.
bool ElevatedExecuteOperation::Private::waitForEnd()
{
    bool ended = false;
    bool failedToStart = false;
    const QMetaObject::Connection connection = QObject::connect(process, &QProcessWrapper::finished,
        process, [&ended]() { ended = true; }, Qt::DirectConnection);
    const QMetaObject::Connection errors = QObject::connect(process,
        &QProcessWrapper::errorOccurred, process, [&failedToStart](QProcess::ProcessError error) {
            failedToStart = failedToStart || error == QProcess::FailedToStart;
        }, Qt::DirectConnection);
    bool result = true;
    while (!ended) {
        if (process->waitForFinished(waitSliceMs))
            break;
        if (ended)
            break;
        if (process->state() == QProcess::NotRunning) {
            // A program in the elevated-rights server that ended, or never
            // started, says which with the next poll.
            QDeadlineTimer deadline(3 * QProcessWrapper::PollIntervalMs);
            while (!ended && !failedToStart && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                QThread::msleep(10);
            }
            result = ended;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QObject::disconnect(connection);
    QObject::disconnect(errors);
    return result;
}

bool ElevatedExecuteOperation::Private::needsRerunWithReplacedVariables(QStringList &arguments,
                                                                       OperationType type)
{
    if (type != Undo)
        return false;
    AbstractPackageManager *const core = q->packageManager();
    if (!core)
        return false;

    bool rerun = false;
    for (QString &argument : arguments) {
        // Only a value of the previous installation is replaced by the current one.
        QString key = core->key(argument);
        if (!key.endsWith(QLatin1String("_OLD")))
            continue;
        key.chop(4);
        if (core->containsValue(key)) {
            argument = core->replaceVariables(QLatin1Char('@') + key + QLatin1Char('@'));
            rerun = true;
        }
    }
    return rerun;
}

void ElevatedExecuteOperation::Private::readProcessOutput()
{
    if (!process)
        return;
    if (QThread::currentThread() != process->thread()) {
        qCDebug(lcInstallerInstallLog) << Q_FUNC_INFO
                                       << "can only be called from the same thread as the process is.";
    }
    const QByteArray bytes = process->readAll();
    if (bytes.isEmpty())
        return;
    if (q->error() == UserDefinedError)
        qCWarning(lcInstallerInstallLog) << bytes;
    else
        qCDebug(lcInstallerInstallLog) << bytes;
    emit q->outputTextChanged(QString::fromLocal8Bit(bytes));
}

} // namespace Tavlo

#include "moc_elevatedexecuteoperation.cpp"
