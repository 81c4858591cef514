#ifndef TAVLO_DOWNLOADFILETASK_P_H
#define TAVLO_DOWNLOADFILETASK_P_H

#include "downloadqueue.h"
#include "filetaskitem.h"
#include "filetaskobserver.h"
#include "filetaskresult.h"
#include "hostrequestlimits.h"
#include "transferwriter.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFutureInterface>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QMultiHash>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

#include <memory>

namespace LumoUpdater {
class FileDownloaderProxyFactory;
}

namespace Tavlo {

// The record of one transfer.
struct Data
{
    explicit Data(const FileTaskItem &item)
        : taskItem(item)
        , givenCredentials(item.value(AuthenticatorRole))
        , observer(std::make_unique<FileTaskObserver>(QCryptographicHash::Sha1))
    {}
    ~Data()
    {
        if (writer)
            writer->discard();
        // A temporary file that never became a result has nobody to remove it.
        if (file && taskItem.value(TargetRole).toString().isEmpty() && !observer->downloadFinished())
            file->remove();
    }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    FileTaskItem taskItem;
    // The item's credentials as given: the result hands them back, so that a
    // later transfer of the item (the archive after its checksum) can offer
    // them again.
    QVariant givenCredentials;
    // Declared in this order so that the observer goes first, then the file,
    // which closes it.
    std::unique_ptr<QFile> file;
    std::unique_ptr<FileTaskObserver> observer;
    // Writes and hashes off the network thread; goes first of all.
    std::unique_ptr<TransferWriter> writer;
    // Bytes handed to the file since it was started, written or still queued.
    qint64 fileSize = 0;
    // The writer's queue is full: the reply is read again when it has room.
    bool waitingForWriter = false;
    // The Basic login offered for this transfer; kept for the next requests
    // of its protection space once the server accepted it.
    QString offeredRealm;
    QString offeredUser;
    QString offeredPassword;
    bool offeredBasicLogin = false;
    bool rangeRequested = false;
    // Requests of this file that ended in a stall so far.
    int stalls = 0;
    // Requests of this file whose connection broke so far.
    int breaks = 0;
    // 0 for no bound.
    quint64 maximumSize = 0;
    // The whole file's size as the server announced it; -1 while unknown.
    qint64 announcedSize = -1;
    // The reply in hand has been looked at: its size and status are known.
    bool replyChecked = false;
    // The request's place at its server; none while the file waits.
    std::unique_ptr<HostRequestSlot> hostSlot;
    // A file its server refused goes again no earlier than this.
    QDeadlineTimer retryAt;
    // The redirects its last request had followed, while it waits.
    QList<QUrl> redirectChain;
};

// One download run: lives on the pool thread of doTask and is driven by its
// event loop.
class Downloader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Downloader)

public:
    Downloader();
    ~Downloader() override;

    // A run of its own over the items. Takes the proxy factory.
    void download(QFutureInterface<FileTaskResult> &futureInterface,
                  const QList<FileTaskItem> &items,
                  LumoUpdater::FileDownloaderProxyFactory *proxyFactory,
                  bool progressValueInBytes);
    // One of the downloaders that share the queue's run, started with
    // startRun(). Takes the proxy factory.
    void download(QFutureInterface<FileTaskResult> &futureInterface, DownloadQueue *queue,
                  int index, LumoUpdater::FileDownloaderProxyFactory *proxyFactory,
                  bool progressValueInBytes);
    static void startRun(QFutureInterface<FileTaskResult> &futureInterface, qsizetype itemCount);

    // Kept at 30000 ms in the product; tests shorten them.
    void setDownloadDeadlineTimeout(int milliseconds) { downloadDeadlineTimeout = milliseconds; }
    int deadlineTimeout() const { return downloadDeadlineTimeout; }

    // How often one file may stall, and how often its connection may break,
    // before the run fails; 5 in the product.
    void setMaximumStalls(int count) { maximumStalls = count; }
    int maximumStallCount() const { return maximumStalls; }

    // The longest a server's Retry-After makes a refused file wait; 30000 ms
    // in the product.
    void setMaximumRetryWait(int milliseconds) { maximumRetryWaitMs = milliseconds; }
    int maximumRetryWait() const { return maximumRetryWaitMs; }

    // Caps for files whose description declares no size.
    static constexpr quint64 MaxChecksumFileSize = 64 * 1024;
    static constexpr quint64 MaxUpdatesXmlSize = 64 * 1024 * 1024;

    void setDownloadPaused(bool paused) { downloadPaused = paused; }
    bool isDownloadPaused() const { return downloadPaused; }
    void setDownloadResumed(bool resumed) { downloadResumed = resumed; }
    bool isDownloadResumed() const { return downloadResumed; }

    // Requests of one run made at once; the others wait for a free place.
    static constexpr qsizetype MaxRequestsInFlight = 64;

    // A batch of small files costs little network time and much work per
    // file: parsing each answer on the network manager's one thread, and
    // the reply's handling on the downloader's. Such a batch is shared by up
    // to one downloader per core, at most eight, each on a thread of its own
    // with a manager of its own, one per this many files; each keeps two
    // requests in flight, so the server sees at most sixteen connections.
    static constexpr int MaxSmallFileDownloaders = 8;
    static constexpr int SmallFilesPerDownloader = 6;
    static constexpr qsizetype SmallFileRequestsInFlight = 2;
    // A batch of archives is bound by the same one thread, which reads
    // every body off its sockets: when their declared sizes average this
    // much, it is shared by up to three downloaders, one per this many
    // archives, each with two transfers at a time, so the server sees the
    // six connections one manager would open.
    static constexpr quint64 MinimumSharedArchiveSize = 256 * 1024;
    static constexpr int MaxArchiveDownloaders = 3;
    static constexpr int ArchivesPerDownloader = 4;
    static constexpr qsizetype ArchiveRequestsInFlight = 2;
    // How many downloaders a run of these items takes, and the requests
    // each keeps in flight.
    static int downloadersFor(const QList<FileTaskItem> &items);
    static qsizetype requestsEachFor(const QList<FileTaskItem> &items);

    // Longest chain of redirects one transfer may follow.
    static constexpr int MaxRedirects = 20;

    static constexpr int ByteProgressInterval = 100;

Q_SIGNALS:
    void finished();
    void progressChanged(quint64 progress);
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void networkDisconnected();

public Q_SLOTS:
    void doDownload();
    void onReadyRead();
    void onFinished();
    void errorOccurred(QNetworkReply::NetworkError error);
    void onSslErrors(const QList<QSslError> &sslErrors);
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void onTimeout();
    void onReachabilityChanged(QNetworkInformation::Reachability newReachability);
    void onHoldChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool testCanceled() const;
    // The caller asked the run to hold: nothing is read until it resumes.
    bool isHeld() const;
    void finishRun();
    void reportException(const QException &exception);
    void connectNetworkReply(QNetworkReply *reply);
    // The reply whose signal the running slot handles.
    QNetworkReply *signalReply() const;
    void disconnectNetworkReply(QNetworkReply *reply);
    // Without a slot the request takes a place at its server regardless of
    // the server's bound.
    QNetworkReply *startDownload(const FileTaskItem &item, std::unique_ptr<HostRequestSlot> slot = nullptr);
    bool openTarget(Data *data);
    // Hands the data to the file's writer; false (and reported) when an
    // earlier write failed.
    bool queueChunk(Data *data, const QByteArray &chunk);
    // Waits until the file holds everything queued for it; false (and
    // reported) when a write failed.
    bool settleWrites(Data *data);
    void reportWriteError(Data *data);
    void resumeReading(const Data *data);
    void reportByteProgress();
    void flushByteProgress();
    void emitByteProgress();
    void redirect(QNetworkReply *reply, Data *data);
    void retire(QNetworkReply *reply);
    void startPendingDownloads();
    void startWaitingTransfers();
    // A refusal of a busy server: the file waits for a free place at it.
    // False when the refusal ends the run.
    bool deferRefused(QNetworkReply *reply);
    bool allDone() const;
    void shutDown();
    void resumeDownload();
    // The record's request, from where its file stands.
    QNetworkReply *send(Data *data);
    QNetworkReply *requestAgain(QNetworkReply *old, Data *data);
    void retryBrokenTransfer(QNetworkReply *reply, Data *data);
    void runDownloadDeadlineTimer();
    void stopDownloadDeadlineTimer();
    void restartFromZero(Data *data);
    bool failIfTooLarge(QNetworkReply *reply, Data *data, qint64 incoming);
    void failRun(const QString &message);
    quint64 totalBytesTransfered() const;

    QFutureInterface<FileTaskResult> *futureInterface = nullptr;
    QNetworkReply *replyOfSignal = nullptr;
    QTimer cancelPollTimer;
    // Sees a cancellation (or a reported exception) at once; the poll stays
    // as the bound.
    QFutureWatcher<FileTaskResult> cancelWatcher;
    // The files of the run completed so far, as last counted.
    int finishedCount = 0;
    QNetworkAccessManager networkAccessManager;
    std::unique_ptr<DownloadQueue> ownQueue;
    DownloadQueue *queue = nullptr;
    int queueIndex = 0;
    qsizetype requestsInFlight = MaxRequestsInFlight;
    // This downloader has ended its part of the run.
    bool ended = false;
    QMultiHash<QNetworkReply *, QUrl> redirects;
    // The transfers still open; finished ones are retired.
    QHash<QNetworkReply *, Data *> downloads;
    // Files waiting for a place at their server, in the order they came.
    QList<Data *> waiting;
    QBasicTimer retryTimer;
    int maximumRetryWaitMs = 30000;
    // Transfers that ended while the run was held; completed on resume.
    QSet<QNetworkReply *> finishedWhileHeld;
    // What the retired transfers brought.
    quint64 retiredBytes = 0;
    QBasicTimer downloadDeadlineTimer;
    // The last progress of any transfer: the deadline counts from there, so
    // that progress need not restart the timer each time.
    QElapsedTimer lastProgress;
    int downloadDeadlineTimeout = 30000;
    // Byte progress goes out at most this often, and once more at the end.
    QBasicTimer byteProgressTimer;
    QElapsedTimer lastByteProgress;
    int maximumStalls = 5;
    bool downloadPaused = false;
    bool downloadResumed = false;
    bool progressValueInBytes = false;
};

} // namespace Tavlo

#endif // TAVLO_DOWNLOADFILETASK_P_H
