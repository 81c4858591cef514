#ifndef TAVLO_BENCH_ELEVATEDBENCH_H
#define TAVLO_BENCH_ELEVATEDBENCH_H

// The elevated-rights server of the benchmarks that measure work done in it:
// a production server of this user, the built installer.

#include "remoteclient.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <cstdio>

namespace Bench {

inline bool startElevatedServer(const QString &folder, const QString &key)
{
    Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
    client.init(folder + QStringLiteral("/srv"), key, Tavlo::Protocol::Mode::Production,
                Tavlo::Protocol::StartAs::User);
    client.setServerCommand(QStringLiteral(TAVLO_INSTALLER));
    client.setActive(true);
    if (!client.isActive())
        std::fprintf(stderr, "the server did not start\n");
    return client.isActive();
}

// Ends the server and waits, at most a few seconds, until it has closed its
// socket: the benchmark's temporary folder is removed right after.
inline void stopElevatedServer(const QString &folder)
{
    Tavlo::RemoteClient::instance().shutdown();
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo::exists(folder + QStringLiteral("/srv")) && timer.elapsed() < 5000)
        QThread::msleep(20);
}

} // namespace Bench

#endif // TAVLO_BENCH_ELEVATEDBENCH_H
