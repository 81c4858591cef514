#ifndef FILEDOWNLOADER_P_H
#define FILEDOWNLOADER_P_H

#include "filedownloader.h"
#include "filedownloaderproxyfactory.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QSet>

#include <memory>

namespace LumoUpdater {

class FileDownloaderPrivate
{
public:
    explicit FileDownloaderPrivate(const QString &scheme)
        : m_scheme(scheme)
    {}

    // Puts ".sha1" back into the name of a file's side file; in a URL with a
    // query the suffix belongs to the path, before the query.
    static QString checksumFileName(const QString &name, bool isSource);
    // Whether a downloaded archive's checksum is the one its side file gave.
    static bool checksumMatches(const Tavlo::FileTaskResult &result);

    QFutureWatcher<Tavlo::FileTaskResult> m_shaWatcher;
    QFutureWatcher<Tavlo::FileTaskResult> m_archiveWatcher;
    // The running archive task's interface, whose results are read as they come.
    QFutureInterface<Tavlo::FileTaskResult> m_archiveInterface;
    QList<Tavlo::FileTaskResult> m_shaResults;
    QList<Tavlo::FileTaskResult> m_archiveResults;
    // The archives registered while their batch still ran.
    QSet<QString> m_registeredTargets;
    int m_chunkSize = 100;

    QString m_scheme;
    ProxyCredentialsProvider *m_credentials = nullptr;
    std::unique_ptr<FileDownloaderProxyFactory> m_proxyFactory;
    QList<Tavlo::FileTaskItem> m_pendingItems;
    quint64 m_bytesReceived = 0;
    quint64 m_finishedChunkBytes = 0;
    bool m_dataDownloaded = false;
    bool m_sha1Downloaded = false;
    bool m_aborted = false;
    bool m_held = false;
    int m_retriesLeft = 3;

    // The task of each pass that is running or whose results are not taken yet.
    std::shared_ptr<Tavlo::AbstractFileTask> m_shaTask;
    std::shared_ptr<Tavlo::AbstractFileTask> m_archiveTask;
    // The items of the running checksum chunk, asked for again after the user
    // gave proxy credentials.
    QList<Tavlo::FileTaskItem> m_shaChunk;
};

} // namespace LumoUpdater

#endif // FILEDOWNLOADER_P_H
