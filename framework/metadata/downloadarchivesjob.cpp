#include "downloadarchivesjob.h"

#include "binaryformatenginehandler.h"
#include "filedownloader.h"
#include "filedownloaderfactory.h"
#include "humanreadablesize.h"
#include "abstractmetadatacore.h"
#include "pathcomponent.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimerEvent>
#include <QtCore/QUrl>
#include <QtNetwork/QAuthenticator>

using LumoUpdater::FileDownloader;
using LumoUpdater::FileDownloaderFactory;

namespace Tavlo {

DownloadArchivesJob::DownloadArchivesJob(AbstractMetadataCore *core, const QString &objectName)
    : Job(dynamic_cast<QObject *>(core)) // a child of the core's object
    , m_core(core)
{
    setCapabilities(Cancelable);
    setObjectName(objectName);
}

DownloadArchivesJob::~DownloadArchivesJob()
{
    for (FileDownloader *downloader : std::as_const(m_downloaders))
        downloader->deleteLater();
    m_archives.clear();
    m_downloaders.clear();
}

void DownloadArchivesJob::setArchivesToDownload(const QList<std::pair<QString, QString>> &archives)
{
    m_archives = archives;
}

void DownloadArchivesJob::setExpectedTotalSize(quint64 total)
{
    m_expectedTotalSize = total;
}

void DownloadArchivesJob::doStart()
{
    m_runClock.start();
    fetchArchives();
}

void DownloadArchivesJob::fetchArchives()
{
    if (m_archives.isEmpty()) {
        emitFinished();
        return;
    }
    if (!prepareDownloaders())
        return;
    // Every archive was skipped: nothing is left that could end the job.
    if (m_downloaders.isEmpty()) {
        emitFinished();
        return;
    }
    for (FileDownloader *downloader : std::as_const(m_downloaders))
        downloader->download(FileDownloader::Sha1);
}

bool DownloadArchivesJob::prepareDownloaders()
{
    const QString queryString = m_core
        ? m_core->value(QStringLiteral("UrlQueryString")) : QString();

    for (const auto &archive : std::as_const(m_archives)) {
        // Plain text work: the names must be checked before any path is made.
        const qsizetype slash = archive.first.lastIndexOf(QLatin1Char('/'));
        const QString archiveName = archive.first.mid(slash + 1);
        const QString directory = archive.first.left(qMax<qsizetype>(slash, 0));
        const QString componentName = directory.mid(directory.lastIndexOf(QLatin1Char('/')) + 1);

        ArchiveOwner *component = m_core
            ? m_core->componentByName(AbstractMetadataCore::checkableName(componentName))
            : nullptr;
        if (!component) {
            emit outputTextChanged(tr("Cannot find component for %1.").arg(componentName));
            continue;
        }

        // Both names become folders and files below the component's download
        // directory.
        if (!isSafePathComponent(componentName) || !isSafePathComponent(archiveName)) {
            finishWithError(tr("Cannot download archive \"%1\" of component %2: the name leaves "
                               "the download directory.").arg(archiveName, componentName));
            return false;
        }

        QString checksumUrlText = archive.second + QLatin1String(".sha1");
        if (!queryString.isEmpty())
            checksumUrlText += QLatin1Char('?') + queryString;
        const QUrl checksumUrl(checksumUrlText, QUrl::TolerantMode);
        const QString scheme = checksumUrl.scheme();

        FileDownloader *downloader = m_downloaders.value(scheme);
        if (!downloader) {
            downloader = FileDownloaderFactory::instance().create(scheme, this);
            if (!downloader) {
                const QString text = tr("Scheme %1 not supported (URL: %2).")
                                         .arg(scheme, checksumUrl.toString());
                emit outputTextChanged(text);
                // Nothing else would ever end the job the core waits for.
                finishWithError(text);
                return false;
            }
            downloader->setProxyCredentialsProvider(m_core);
            m_downloaders.insert(scheme, downloader);
        }

        const QString downloadDirectory = QStringLiteral("%1/%2").arg(
            component->localTempPath(), componentName);
        QDir().mkpath(downloadDirectory);

        FileTaskItem item(scheme == QLatin1String("file") ? checksumUrl.toLocalFile()
                                                           : checksumUrl.toString());
        item.insert(TargetRole, QStringLiteral("%1/%2.sha1").arg(downloadDirectory, archiveName));
        item.insert(ResourceNameRole, archive.first);
        item.insert(ComponentNameRole, component->displayName());
        // The declared size with a margin: a body without end stops there.
        bool declared = false;
        const quint64 compressedSize = component->value(QStringLiteral("CompressedSize"))
            .trimmed().toULongLong(&declared);
        if (declared && compressedSize < (quint64(1) << 56))
            item.insert(MaximumSizeRole, compressedSize + compressedSize / 16 + 65536);
        QAuthenticator authenticator;
        authenticator.setUser(component->value(QStringLiteral("username")));
        authenticator.setPassword(component->value(QStringLiteral("password")));
        item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
        downloader->addFileItem(item);
    }

    for (FileDownloader *downloader : std::as_const(m_downloaders)) {
        connect(downloader, &FileDownloader::downloadAborted, this,
                &DownloadArchivesJob::downloadAborted, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::setProcessedAmount, this,
                &DownloadArchivesJob::setTotalProcessedAmount, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::sha1DownloadFinished, this,
                &DownloadArchivesJob::sha1DownloadFinished, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::registerFile, this,
                &DownloadArchivesJob::registerFile, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::fileDownloaded, this,
                &DownloadArchivesJob::fileDownloaded, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::retryFileDownload, this,
                &DownloadArchivesJob::retryFileDownload, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::downloadCompleted, this,
                &DownloadArchivesJob::downloadCompleted, Qt::QueuedConnection);
        connect(downloader, &FileDownloader::networkDisconnected, this,
                &DownloadArchivesJob::networkDisconnected, Qt::QueuedConnection);
    }
    return true;
}

void DownloadArchivesJob::finishWithError(const QString &error)
{
    emitFinishedWithError(TransferFailure, error);
}

void DownloadArchivesJob::downloadAborted(Tavlo::JobError error, const QString &errorStr)
{
    if (m_canceled)
        return;
    emitFinishedWithError(error, errorStr);
}

void DownloadArchivesJob::setHeld(bool held)
{
    for (FileDownloader *downloader : std::as_const(m_downloaders))
        downloader->setHeld(held);
}

void DownloadArchivesJob::doCancel()
{
    m_canceled = true;
    for (FileDownloader *downloader : std::as_const(m_downloaders))
        downloader->reset();
    emitFinishedWithError(Canceled, tr("Download canceled."));
}

void DownloadArchivesJob::setTotalProcessedAmount()
{
    if (m_progressTimer == 0)
        m_progressTimer = startTimer(ProgressInterval, Qt::CoarseTimer);
}

void DownloadArchivesJob::networkDisconnected()
{
    setTotalProcessedAmount();
}

void DownloadArchivesJob::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_progressTimer || m_progressTimer == 0)
        return;
    killTimer(m_progressTimer);
    m_progressTimer = 0;

    quint64 received = 0;
    for (const FileDownloader *downloader : std::as_const(m_downloaders))
        received += downloader->bytesReceived();
    setProcessedAmount(received);

    const quint64 total = totalAmount();
    if (total != 0 && double(processedAmount()) > double(total)) {
        if (m_retrying) {
            emit downloadStatusChanged(
                tr("Redownloading packages due to previous verification errors."));
        }
        return;
    }
    if (total != 0)
        emit progressChanged(double(processedAmount()) / double(total));
    onDownloadStatusChanged(received);
}

void DownloadArchivesJob::sha1DownloadFinished()
{
    for (const FileDownloader *downloader : std::as_const(m_downloaders)) {
        if (!downloader->sha1Downloded())
            return;
    }
    setTotalAmount(m_expectedTotalSize);
}

void DownloadArchivesJob::registerFile(const Tavlo::FileTaskItem &item)
{
    if (m_canceled || m_archives.isEmpty())
        return;
    if (m_progressTimer != 0) {
        killTimer(m_progressTimer);
        m_progressTimer = 0;
    }
    const QString target = item.value(TargetRole).toString();
    const QString resourceName = item.value(ResourceNameRole).toString();
    BinaryFormatEngineHandler::instance()->registerResource(resourceName, target);
    emit fileDownloadReady(target);
    emit resourceReady(resourceName, target);
}

void DownloadArchivesJob::fileDownloaded(const QString &fileName, const QString &componentName)
{
    emit outputTextChanged(tr("Archive \"%1\" downloaded for component %2.")
                               .arg(fileName, componentName));
}

void DownloadArchivesJob::retryFileDownload(const QString &fileName)
{
    m_retrying = true;
    emit outputTextChanged(tr("Hash verification error while downloading %1. This can be a "
                              "temporary error, retrying download.").arg(fileName));
}

void DownloadArchivesJob::downloadCompleted()
{
    for (const FileDownloader *downloader : std::as_const(m_downloaders)) {
        if (!downloader->dataDownloded())
            return;
    }
    emitFinished();
    m_archives.clear();
}

QString DownloadArchivesJob::amountText(quint64 bytesReceived, quint64 total)
{
    if (total != 0) {
        QString received = humanReadableSize(qint64(bytesReceived), 2);
        const QString totalText = humanReadableSize(qint64(total), 2);
        const qsizetype blank = totalText.indexOf(QLatin1Char(' '));
        const QString unit = blank < 0 ? QString() : totalText.mid(blank);
        if (!unit.isEmpty() && received.endsWith(unit))
            received.chop(unit.size());
        return tr("%1 of %2").arg(received, totalText);
    }
    if (bytesReceived > 0)
        return tr("%1 downloaded.").arg(humanReadableSize(qint64(bytesReceived), 2));
    return QString();
}

QString DownloadArchivesJob::plural(const char *text, quint64 n)
{
    // Without a loaded translation the source text still holds "(s)": the
    // English forms are made here.
    QString translated = tr(text, "", int(n));
    translated.replace(QLatin1String("(s)"), n == 1 ? QString() : QStringLiteral("s"));
    return translated;
}

QString DownloadArchivesJob::remainingTimeText(quint64 secondsLeft)
{
    const quint64 days = secondsLeft / 86400;
    const quint64 hours = secondsLeft / 3600 - 24 * days;
    const quint64 minutes = (secondsLeft / 60) % 1440 - 60 * hours;

    const QString daysText = days > 0 ? plural(QT_TR_NOOP("%n day(s), "), days) : QString();
    const QString hoursText = hours > 0 ? plural(QT_TR_NOOP("%n hour(s), "), hours) : QString();
    const QString minutesText = minutes > 0 ? plural(QT_TR_NOOP("%n minute(s)"), minutes)
                                            : QString();
    QString secondsText;
    if (minutesText.isEmpty()) {
        const quint64 seconds = secondsLeft % 60;
        secondsText = plural(QT_TR_NOOP("%n second(s)"), seconds == 0 ? 1 : seconds);
    }
    return tr(" - %1%2%3%4 remaining.").arg(daysText, hoursText, minutesText, secondsText);
}

void DownloadArchivesJob::onDownloadStatusChanged(quint64 bytesReceived)
{
    if (m_canceled)
        return;

    QString timeText = tr(" - unknown time remaining.");
    if (m_runClock.isValid() && m_runClock.elapsed() > EstimateAfterMs) {
        const qint64 seconds = m_runClock.elapsed() / 1000;
        const quint64 speed = quint64(double(bytesReceived) / double(seconds));
        const quint64 total = totalAmount();
        if (total != 0 && speed != 0 && bytesReceived != m_lastReportedBytes) {
            const quint64 left = total > bytesReceived ? total - bytesReceived : 0;
            timeText = remainingTimeText(left / speed);
        }
    }
    m_lastReportedBytes = bytesReceived;
    emit downloadStatusChanged(tr("Downloading: ") + amountText(bytesReceived, totalAmount()) + timeText);
}

} // namespace Tavlo
