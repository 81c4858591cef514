// The system services that the core offers to installer and component scripts.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "globals.h"
#include "loggingutils.h"
#include "sysinfo.h"
#include "updateoperationfactory.h"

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

namespace Tavlo {

namespace {

QString normalizedProcessPath(const QString &path)
{
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

} // namespace

bool PackageManagerCore::killProcess(const QString &absoluteFilePath, int timeout) const
{
    const QString normalizedPath = normalizedProcessPath(replaceVariables(absoluteFilePath));

    const QList<LumoUpdater::ProcessInfo> allProcesses = LumoUpdater::runningProcesses();
    for (const LumoUpdater::ProcessInfo &process : allProcesses) {
        if (normalizedProcessPath(process.name) != normalizedPath)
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

        qCDebug(lcInstallerInstallLog) << process.name << "killed!";
        return watcher.future().result();
    }
    return true;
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

    QTextStream stream(&file);
    return QString::fromUtf8(codec->fromUnicode(stream.readAll()));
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

// Running programs and single operations are filled by the operations work.

QList<QVariant> PackageManagerCore::execute(const QString &, const QStringList &, const QString &,
                                            const QString &, const QString &) const
{
    return {};
}

bool PackageManagerCore::executeDetached(const QString &, const QStringList &, const QString &) const
{
    return false;
}

bool PackageManagerCore::performOperation(const QString &, const QStringList &)
{
    return false;
}

} // namespace Tavlo
