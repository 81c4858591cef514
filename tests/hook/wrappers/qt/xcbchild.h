#pragma once

// Runs test functions of the running test program again, in a child that
// shows its windows on a private X server: the Qt platform is fixed once
// per process. The child knows itself by the variable it is given.

#include "xvfbfixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

struct XcbChildRun
{
    bool skipped = false;
    // Why it was skipped or failed; empty when every function passed.
    QString message;
};

inline XcbChildRun runOnXvfb(const char *childVariable, const QStringList &functions, int passed)
{
    XvfbFixture xvfb;
    QString error;
    if (!xvfb.start(&error))
        return XcbChildRun{true, error};
    QProcessEnvironment environment = xvfb.environment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    if (!child.waitForFinished(50000))
        return XcbChildRun{false, QStringLiteral("the child did not finish")};
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains(QStringLiteral("Totals: %1 passed").arg(passed));
    return XcbChildRun{false, ok ? QString() : output};
}
