#ifndef NOBODYACCESS_H
#define NOBODYACCESS_H

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

namespace TestSupport {

// Empty when user nobody can start this test program, else why not. Only
// root may become nobody; for root, a build tree inside a folder that only
// its owner may enter (a clone under /root) keeps nobody from the program's
// shared libraries: the cases that run the program as nobody cannot run
// there and say so.
inline QString nobodyCannotStart()
{
    static const QString reason = [] {
        if (::geteuid() != 0)
            return QStringLiteral("needs root: only root may run a case as user nobody");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            return QStringLiteral("setpriv is needed to run a case as nobody");
        // Qt Test's -functions lists the cases and ends: a start and nothing
        // more. It ends with exit(), past the test object's destructor, so
        // the folders the object made go with a temporary folder of the
        // probe's own.
        QTemporaryDir temporary;
        if (!temporary.isValid() || !QFile::setPermissions(temporary.path(), QFile::Permissions(0x7777)))
            return QStringLiteral("no temporary folder for user nobody: %1").arg(temporary.errorString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(setpriv, { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("-functions") });
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0) {
            return QString();
        }
        return QStringLiteral("user nobody cannot start %1 (does the build tree lie in a folder "
                              "only its owner may enter?): %2")
            .arg(QCoreApplication::applicationFilePath(),
                 QString::fromLocal8Bit(probe.readAll()).trimmed());
    }();
    return reason;
}

// Why a run as user nobody gave nothing: what keeps nobody from this
// program, or else that the run itself failed.
inline QString whyNotAsNobody()
{
    const QString reason = nobodyCannotStart();
    return reason.isEmpty() ? QStringLiteral("the run as user nobody failed") : reason;
}

} // namespace TestSupport

#endif // NOBODYACCESS_H
