// The system services that the core offers to installer and component scripts.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "globals.h"
#include "loggingutils.h"
#include "qprocesswrapper.h"
#include "sysinfo.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore5Compat/QTextCodec>

#include <cstdio>
#include <memory>

namespace Tavlo {

namespace {

// How long execute() waits for a program to start.
const int ExecuteStartTimeoutMs = 30000;

QString normalizedProcessPath(const QString &path)
{
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

} // namespace

bool PackageManagerCore::killProcess(const QString &absoluteFilePath, int timeout) const
{
    const QString normalizedPath = normalizedProcessPath(replaceVariables(absoluteFilePath));
    const quint32 ownId = quint32(QCoreApplication::applicationPid());

    // Every instance of the program, not only the first listed, or the
    // files stay in use.
    bool allKilled = true;
    const QList<LumoUpdater::ProcessInfo> allProcesses = LumoUpdater::runningProcesses();
    for (const LumoUpdater::ProcessInfo &process : allProcesses) {
        if (process.id == ownId || normalizedProcessPath(process.name) != normalizedPath)
            continue;

        qCDebug(lcInstallerInstallLog).nospace() << "try to kill process " << process.name
            << " (" << process.id << ")";

        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit,
                Qt::QueuedConnection);
        watcher.setFuture(QtConcurrent::run(&LumoUpdater::killProcess, process, timeout));
        if (!watcher.isFinished())
            loop.exec();

        const bool killed = watcher.future().result();
        if (killed)
            qCDebug(lcInstallerInstallLog) << process.name << "killed!";
        allKilled = allKilled && killed;
    }
    return allKilled;
}

bool PackageManagerCore::isProcessRunning(const QString &name) const
{
    return PackageManagerCorePrivate::isProcessRunning(name, LumoUpdater::runningProcesses());
}

bool PackageManagerCorePrivate::isProcessRunning(const QString &name,
                                                 const QList<LumoUpdater::ProcessInfo> &processes)
{
    for (const LumoUpdater::ProcessInfo &process : processes) {
        if (process.name.isEmpty())
            continue;
        const QFileInfo info(process.name);
        if (process.name == name || info.fileName() == name || info.baseName() == name)
            return true;
    }
    return false;
}

QString PackageManagerCore::readFile(const QString &filePath, const QString &codecName) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();

    QTextCodec *codec = QTextCodec::codecForName(codecName.toLocal8Bit());
    if (!codec)
        return QString();

    // The named codec decodes the file's own bytes; reading them as UTF-8
    // first would lose every character a non-UTF-8 file holds.
    return codec->toUnicode(file.readAll());
}

QString PackageManagerCore::readConsoleLine(const QString &title, qint64 maxlen) const
{
    if (!isCommandLineInstance())
        return QString();
    if (!title.isEmpty())
        qDebug() << title;
    if (LoggingHandler::instance().outputRedirected()) {
        throw Error(tr("User input is required but the output device is not associated "
                       "with a terminal."));
    }
    QTextStream stream(stdin);
    QString input;
    stream.readLineInto(&input, maxlen);
    return input;
}

QString PackageManagerCore::findPath(const QString &name, const QStringList &paths)
{
    for (const QString &path : paths) {
        const QDir dir(path);
        const QFileInfoList entries = dir.entryInfoList(QStringList(name),
            QDir::Files | QDir::Hidden, QDir::NoSort);
        if (!entries.isEmpty())
            return entries.first().absoluteFilePath();
    }
    return QString();
}

QString PackageManagerCore::findLibrary(const QString &name, const QStringList &paths)
{
    QStringList findPaths = paths;
    if (findPaths.isEmpty()) {
        findPaths = QStringList { QStringLiteral("/lib"), QStringLiteral("/usr/lib"),
                                  QStringLiteral("/usr/local/lib"), QStringLiteral("/lib64"),
                                  QStringLiteral("/usr/lib64"), QStringLiteral("/usr/local/lib64") };
    }
    const QString shared = findPath(QStringLiteral("lib%1.so*").arg(name), findPaths);
    if (!shared.isEmpty())
        return shared;
    return findPath(QStringLiteral("lib%1.a").arg(name), findPaths);
}

QString PackageManagerCore::environmentVariable(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    return QString::fromUtf8(qgetenv(name.toLatin1().constData()));
}

bool PackageManagerCore::operationExists(const QString &name)
{
    return LumoUpdater::UpdateOperationFactory::instance().containsProduct(name);
}

bool PackageManagerCore::fileExists(const QString &filePath) const
{
    return QFileInfo::exists(filePath);
}

bool PackageManagerCore::isFileExtensionRegistered(const QString &extension) const
{
    const QSettings settings(QStringLiteral("HKEY_CLASSES_ROOT"), QSettings::NativeFormat);
    return settings.value(QStringLiteral(".%1/Default").arg(extension)).isValid();
}

QString PackageManagerCore::toNativeSeparators(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString PackageManagerCore::fromNativeSeparators(const QString &path)
{
    return QDir::fromNativeSeparators(path);
}

bool PackageManagerCore::directoryWritable(const QString &path) const
{
    return d_func()->directoryWritable(path);
}

void PackageManagerCore::runProgram()
{
    const QString program = replaceVariables(value(QStringLiteral("RunProgram")));
    const QStringList args = replaceVariables(values(QStringLiteral("RunProgramArguments")));
    if (program.isEmpty())
        return;

    qCDebug(lcInstallerInstallLog) << "starting" << program << args;
    QProcess::startDetached(program, args);
}

QList<QVariant> PackageManagerCore::execute(const QString &program, const QStringList &arguments,
                                            const QString &stdIn, const QString &stdInCodec,
                                            const QString &stdOutCodec) const
{
    const QString adjustedProgram = replaceVariables(program);
    const QStringList adjustedArguments = replaceVariables(arguments);
    const QString adjustedStdIn = replaceVariables(stdIn);

    QProcessWrapper process;
    process.start(adjustedProgram, adjustedArguments,
                  adjustedStdIn.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!process.waitForStarted(ExecuteStartTimeoutMs))
        return QList<QVariant>();

    if (!adjustedStdIn.isEmpty()) {
        QTextCodec *codec = QTextCodec::codecForName(stdInCodec.toLocal8Bit());
        if (!codec)
            return QList<QVariant>();
        process.write(codec->fromUnicode(adjustedStdIn));
    }
    // Also without input: a read-only start leaves the program's input pipe
    // open, and a program that reads it would never end.
    process.closeWriteChannel();

    process.waitForFinished(-1);

    QTextCodec *codec = QTextCodec::codecForName(stdOutCodec.toLocal8Bit());
    if (!codec)
        return QList<QVariant>();
    return { codec->toUnicode(process.readAllStandardOutput()), process.exitCode() };
}

bool PackageManagerCore::executeDetached(const QString &program, const QStringList &arguments,
                                         const QString &workingDirectory) const
{
    const QString adjustedProgram = replaceVariables(program);
    const QStringList adjustedArguments = replaceVariables(arguments);
    const QString adjustedDirectory = replaceVariables(workingDirectory);

    qCDebug(lcInstallerInstallLog) << "run application as detached process:" << adjustedProgram
                                   << adjustedArguments << adjustedDirectory;
    if (adjustedDirectory.isEmpty())
        return QProcess::startDetached(adjustedProgram, adjustedArguments);
    return QProcess::startDetached(adjustedProgram, adjustedArguments, adjustedDirectory);
}

bool PackageManagerCore::performOperation(const QString &name, const QStringList &arguments)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(name, this));
    if (!operation)
        return false;

    operation->setArguments(replaceVariables(arguments));
    try {
        operation->backup();
        if (PackageManagerCorePrivate::performOperationThreaded(operation.get()))
            return true;
        PackageManagerCorePrivate::performOperationThreaded(operation.get(),
                                                            PackageManagerCorePrivate::Undo);
    } catch (const Error &error) {
        // A script asked for a result, not for an exception.
        qCWarning(lcInstallerInstallLog).noquote() << "Operation" << name << "failed:"
                                                   << error.message();
    }
    return false;
}

} // namespace Tavlo
