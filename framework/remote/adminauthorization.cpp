#include "adminauthorization.h"

#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdio>

#include <unistd.h>

namespace Tavlo {

namespace {

const char AuthorizationTool[] = "/usr/bin/pkexec";
constexpr int StartTimeoutMs = 30000;

void printError(QWidget *parent, const QString &message)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox::critical(parent,
            QCoreApplication::translate("AdminAuthorization", "Error acquiring admin rights"),
            message, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

bool AdminAuthorization::hasAdminRights()
{
    return getuid() == 0;
}

bool AdminAuthorization::execute(QWidget *parent, const QString &program,
                                 const QStringList &arguments)
{
    // The arguments may carry a secret (the server's key): never logged.
    qCDebug(lcServer) << "Fallback:" << program;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QLatin1String(AuthorizationTool), QStringList(program) + arguments,
                  QIODevice::ReadOnly);
    if (!process.waitForStarted(StartTimeoutMs) || !process.waitForFinished(-1)) {
        printError(parent, process.errorString());
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        return false;
    }
    // A program killed by a signal has not done its work, whatever its code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        printError(parent, QString::fromLatin1(process.readAll()));
        return false;
    }
    return true;
}

} // namespace Tavlo
