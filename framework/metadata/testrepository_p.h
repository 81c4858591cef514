#ifndef TAVLO_TESTREPOSITORY_P_H
#define TAVLO_TESTREPOSITORY_P_H

#include "filetaskresult.h"
#include "repository.h"

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QTimer>

#include <functional>

namespace Tavlo {

class CredentialsPrompt;
class DownloadFileTask;
class AbstractMetadataCore;
class ProxyConfiguration;

// One attempt's download: its task object lives until its future is done.
struct TestRepositoryDownload
{
    QFuture<FileTaskResult> future;
    DownloadFileTask *task = nullptr;
    bool judged = false;
};

class TestRepositoryPrivate
{
public:
    // What the user answered to a credentials question.
    enum Answer {
        Given,
        Refused,
        Unanswerable
    };

    // Asks on the console when headless, else through the registered dialog.
    Answer ask(const std::function<bool(CredentialsPrompt &)> &question) const;

    // Releases the finished downloads; the files of those nobody judged go too.
    void releaseDownloads(bool wait);

    AbstractMetadataCore *core = nullptr;
    const ProxyConfiguration *proxyConfiguration = nullptr;
    QTimer timer;
    Repository repository;
    QFutureWatcher<FileTaskResult> watcher;
    QList<TestRepositoryDownload> downloads;
    bool attemptRunning = false;
};

} // namespace Tavlo

#endif // TAVLO_TESTREPOSITORY_P_H
