#ifndef DOWNLOADERTESTHELPERS_H
#define DOWNLOADERTESTHELPERS_H

#include "filedownloader.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

// What a ".sha1" side file holds for the content.
inline QByteArray sha1Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

// Runs the event loop until the download completes or aborts; false when it
// does neither in 15 s.
inline bool waitForEnd(LumoUpdater::FileDownloader &downloader)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadCompleted, &loop, [&loop] { loop.exit(0); });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadAborted, &loop, [&loop] { loop.exit(0); });
    guard.start(15000);
    return loop.exec() == 0;
}

#endif // DOWNLOADERTESTHELPERS_H
