#ifndef TAVLO_DOWNLOADFILETASK_H
#define TAVLO_DOWNLOADFILETASK_H

#include "abstractfiletask.h"

#include <QtNetwork/QAuthenticator>

namespace LumoUpdater {
class FileDownloaderProxyFactory;
}

namespace Tavlo {

class DownloadFileTaskPrivate;

// Fetches its items from network URLs on a pool thread, one result per
// completed file.
class DownloadFileTask : public AbstractFileTask
{
    Q_OBJECT
    Q_DISABLE_COPY(DownloadFileTask)

public:
    explicit DownloadFileTask(const QList<FileTaskItem> &items);
    ~DownloadFileTask() override;

    void setAuthenticator(const QAuthenticator &authenticator);
    // Takes ownership.
    void setProxyFactory(LumoUpdater::FileDownloaderProxyFactory *factory);

    void setProgressValueInBytes(bool inBytes);
    bool progressValueInBytes() const;

    // How long a transfer may go without data before it is asked for again,
    // and how often; 30000 ms and 5 in the product, shorter in tests.
    void setStallLimits(int timeoutMs, int maximumStalls);

    void doTask(QFutureInterface<FileTaskResult> &futureInterface) override;

Q_SIGNALS:
    void progressChanged(quint64 progress);
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void networkDisconnected();

private:
    QScopedPointer<DownloadFileTaskPrivate> d_ptr;
    Q_DECLARE_PRIVATE(DownloadFileTask)
};

} // namespace Tavlo

#endif // TAVLO_DOWNLOADFILETASK_H
