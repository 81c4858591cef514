#ifndef TAVLO_DOWNLOADARCHIVESJOB_H
#define TAVLO_DOWNLOADARCHIVESJOB_H

#include "filetaskitem.h"
#include "job.h"
#include "joberror.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace LumoUpdater {
class FileDownloader;
}

namespace Tavlo {

class AbstractMetadataCore;

// Fetches the package archives of a run: one downloader per URL scheme, each
// taking the ".sha1" files first and then the archives checked against them.
// Every verified archive becomes readable under its installer:// name.
class DownloadArchivesJob : public Job
{
    Q_OBJECT
    Q_DISABLE_COPY(DownloadArchivesJob)

public:
    DownloadArchivesJob(AbstractMetadataCore *core, const QString &objectName);
    ~DownloadArchivesJob() override;

    // Pairs of (installer:// resource name, archive URL).
    void setArchivesToDownload(const QList<std::pair<QString, QString>> &archives);
    void setExpectedTotalSize(quint64 total);

    // How often the progress and the status line are updated at most.
    static constexpr int ProgressInterval = 300;
    // Before this much time has passed, the remaining time is not estimated.
    static constexpr qint64 EstimateAfterMs = 8000;

    // The status line's parts, separate for their figures.
    static QString amountText(quint64 bytesReceived, quint64 total);
    static QString remainingTimeText(quint64 secondsLeft);

Q_SIGNALS:
    void progressChanged(double progress);
    void outputTextChanged(const QString &progress);
    void downloadStatusChanged(const QString &status);
    void hashDownloadReady(const QString &localPath);
    void fileDownloadReady(const QString &localPath);
    // The archive and its checksum are in: readable under this installer://
    // name, from this local file.
    void resourceReady(const QString &resourceName, const QString &localPath);

protected:
    void doStart() override;
    void doCancel() override;
    void timerEvent(QTimerEvent *event) override;

    void onDownloadStatusChanged(quint64 bytesReceived);

public Q_SLOTS:
    void fetchArchives();
    void finishWithError(const QString &error);
    void downloadAborted(Tavlo::JobError error, const QString &errorStr);
    void setTotalProcessedAmount();
    void networkDisconnected();
    void sha1DownloadFinished();
    void registerFile(const Tavlo::FileTaskItem &item);
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void retryFileDownload(const QString &fileName);
    void downloadCompleted();
    // While a user decides whether to cancel, nothing more is fetched.
    void setHeld(bool held);

private:
    static QString plural(const char *text, quint64 n);
    // False when a scheme has no downloader; the job has then finished.
    bool prepareDownloaders();

    AbstractMetadataCore *m_core;
    QHash<QString, LumoUpdater::FileDownloader *> m_downloaders;
    QList<std::pair<QString, QString>> m_archives;
    bool m_canceled = false;
    int m_progressTimer = 0;
    QElapsedTimer m_runClock;
    quint64 m_lastReportedBytes = 0;
    quint64 m_expectedTotalSize = 0;
    bool m_retrying = false;
};

} // namespace Tavlo

#endif // TAVLO_DOWNLOADARCHIVESJOB_H
