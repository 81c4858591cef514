#pragma once

// Runs test functions of the running test program again, in a child that
// shows its windows on a private X server: the Qt platform is fixed once
// per process. The child knows itself by the variable it is given.

#include "xvfbfixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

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
    QByteArray output;
    const bool ok = xvfb.runSelf(functions, childVariable, &output)
        && output.contains(QStringLiteral("Totals: %1 passed").arg(passed).toUtf8());
    return XcbChildRun{false, ok ? QString() : QString::fromLocal8Bit(output)};
}
