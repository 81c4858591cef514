#ifndef FILEDOWNLOADER_H
#define FILEDOWNLOADER_H

#include "abstractfiletask.h"
#include "joberror.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace Tavlo {
class AuthenticationRequiredException;
}

namespace LumoUpdater {

class FileDownloaderProxyFactory;
class ProxyCredentialsProvider;
class FileDownloaderPrivate;

// Fetches files of one URL scheme in two passes: the ".sha1" side files first,
// then the files themselves, each checked against the SHA-1 from its side file.
// Subclasses choose the task that carries out one chunk of items.
class FileDownloader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FileDownloader)
    Q_PROPERTY(QString scheme READ scheme WRITE setScheme)

public:
    enum DownloadType {
        Sha1 = 0,
        Archive = 1
    };
    Q_ENUM(DownloadType)

    explicit FileDownloader(const QString &scheme, QObject *parent = nullptr);
    ~FileDownloader() override;

    virtual FileDownloader *clone(QObject *parent = nullptr) const = 0;
    virtual void reset() = 0;

    void setProxyCredentialsProvider(ProxyCredentialsProvider *provider);

    QString scheme() const;
    void setScheme(const QString &scheme);

    FileDownloaderProxyFactory *proxyFactory() const;
    void setProxyFactory(FileDownloaderProxyFactory *factory);

    void addFileItem(const Tavlo::FileTaskItem &item);
    void addFileItems(const QList<Tavlo::FileTaskItem> &items);
    QList<Tavlo::FileTaskItem> fileItems() const;
    void resetFileItems();
    QList<Tavlo::FileTaskItem> fileItemsInChunks();

    void download(DownloadType type);

    quint64 bytesReceived() const;
    bool isDownloadAborted() const;
    bool dataDownloded() const;
    bool sha1Downloded() const;
    void setDataDownloded(bool downloaded);
    void setSha1Downloded(bool downloaded);

    void setProgress(quint64 value);
    void setDownloadCompleted();
    void setDownloadAborted(Tavlo::JobError error, const QString &text);
    void resetTasks();
    // Holds the running transfers where they are, and lets them go on; a
    // task that starts while held is held too.
    void setHeld(bool held);

    template <typename T>
    void setupFileTask(T *task, DownloadType type)
    {
        setDataDownloded(false);
        if (type == Archive)
            connect(task, &T::progressChanged, this, &FileDownloader::setProgress);
        connect(task, &T::fileDownloaded, this, &FileDownloader::fileDownloaded);
        task->setProgressValueInBytes(true);
        startTask(task, type);
    }

Q_SIGNALS:
    void downloadCompleted(const QString &sceme);
    void downloadAborted(Tavlo::JobError error, const QString &errorStr);
    void registerFile(const Tavlo::FileTaskItem &item);
    void setProcessedAmount();
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void networkDisconnected();
    void sha1DownloadFinished();
    void retryFileDownload(const QString &fileName);

public Q_SLOTS:
    virtual bool doDownload(LumoUpdater::FileDownloader::DownloadType downloadType) = 0;

protected:
    // The task of the scheme over the next chunk, or null when the download
    // was aborted or no item is left.
    template <typename T>
    T *createChunkTask()
    {
        if (isDownloadAborted())
            return nullptr;
        const QList<Tavlo::FileTaskItem> chunk = fileItemsInChunks();
        return chunk.isEmpty() ? nullptr : new T(chunk);
    }

private Q_SLOTS:
    void shaDownloadTaskFinished();
    void archiveDownloadTaskFinished();
    void registerVerifiedArchives(int begin, int end);

private:
    // Runs the task on the global pool; the downloader keeps it alive until
    // the results of its future are taken.
    void startTask(Tavlo::AbstractFileTask *task, DownloadType type);
    void handleShaTaskFinished();
    void handleArchiveTaskFinished();
    void handleAuthenticationRequest(const Tavlo::AuthenticationRequiredException &e);
    // Ends the download with the error of a failed step.
    void abortOnFailure(const std::function<void()> &step);

    Q_DECLARE_PRIVATE(FileDownloader)
    std::unique_ptr<FileDownloaderPrivate> d_ptr;
};

} // namespace LumoUpdater

Q_DECLARE_METATYPE(LumoUpdater::FileDownloader::DownloadType)

#endif // FILEDOWNLOADER_H
