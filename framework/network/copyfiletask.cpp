#include "copyfiletask.h"

#include "filetaskobserver.h"
#include "resultlock.h"
#include "taskexception.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <memory>

namespace Tavlo {

namespace {

constexpr qint64 BlockSize = 32768;

void fail(QFutureInterface<FileTaskResult> &fi, const QString &message)
{
    ResultLock::reportException(fi, TaskException(message));
    fi.reportFinished();
}

} // namespace

CopyFileTask::CopyFileTask(const FileTaskItem &item)
    : AbstractFileTask(item)
{}

CopyFileTask::CopyFileTask(const QList<FileTaskItem> &items)
{
    setTaskItems(items);
}

CopyFileTask::CopyFileTask(const QString &source)
    : AbstractFileTask(source)
{}

CopyFileTask::CopyFileTask(const QString &source, const QString &target)
    : AbstractFileTask(source, target)
{}

void CopyFileTask::setProgressValueInBytes(bool bytes)
{
    m_progressValueInBytes = bytes;
}

void CopyFileTask::doTask(QFutureInterface<FileTaskResult> &fi)
{
    const QList<FileTaskItem> items = taskItems();
    fi.reportStarted();
    fi.setExpectedResultCount(items.count());

    if (items.isEmpty()) {
        fail(fi, tr("Invalid task item count."));
        return;
    }

    quint64 total = 0;
    QByteArray buffer(BlockSize, Qt::Uninitialized);
    for (FileTaskItem item : items) {
        FileTaskObserver observer(QCryptographicHash::Sha1);

        QFile source(item.source());
        if (!source.open(QIODevice::ReadOnly)) {
            fail(fi, tr("Cannot open file \"%1\" for reading: %2")
                         .arg(QDir::toNativeSeparators(source.fileName()), source.errorString()));
            return;
        }
        observer.setBytesToTransfer(source.size());

        std::unique_ptr<QFile> output;
        const QString target = item.value(TargetRole).toString();
        bool opened = false;
        if (target.isEmpty()) {
            auto temporary = std::make_unique<QTemporaryFile>();
            temporary->setAutoRemove(false);
            opened = temporary->open();
            output = std::move(temporary);
        } else {
            output = std::make_unique<QFile>(target);
            opened = output->open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        if (!opened) {
            fail(fi, tr("Cannot open file \"%1\" for writing: %2")
                         .arg(QDir::toNativeSeparators(output->fileName()), output->errorString()));
            return;
        }
        const auto writeFailed = [&fi, &output] {
            fail(fi, tr("Writing to file \"%1\" failed: %2")
                         .arg(QDir::toNativeSeparators(output->fileName()), output->errorString()));
        };

        const bool checksumFile = output->fileName().endsWith(QLatin1String(".sha1"));
        // The end is a read of nothing: asking atEnd costs a size request per
        // block when the source is served by the elevated server.
        while (source.error() == QFileDevice::NoError && !fi.isCanceled()) {
            if (fi.isSuspending() || fi.isSuspended()) {
                fi.reportSuspended();
                fi.waitForResume();
            }
            const qint64 read = source.read(buffer.data(), BlockSize);
            if (read <= 0)
                break;
            for (qint64 written = 0; written < read;) {
                const qint64 count = output->write(buffer.constData() + written, read - written);
                if (count <= 0) {
                    writeFailed();
                    return;
                }
                written += count;
            }

            observer.addSample(read);
            observer.timerEvent(nullptr);
            observer.addBytesTransfered(read);
            total += quint64(read);
            if (checksumFile)
                observer.setExpectedSha1(QByteArray(buffer.constData(), read));
            else
                observer.addCheckSumData(QByteArray::fromRawData(buffer.constData(), read));

            if (m_progressValueInBytes)
                emit progressChanged(total);
            else
                fi.setProgressValueAndText(observer.progressValue(), observer.progressText());
        }
        // A buffered write can still fail here; a short file must not pass as copied.
        if (!output->flush()) {
            writeFailed();
            return;
        }

        if (!observer.expectedSha1().isEmpty())
            item.insert(ChecksumRole, observer.expectedSha1());

        FileTaskResult result;
        result.insert(ChecksumRole, observer.checkSum());
        result.insert(TargetRole, output->fileName());
        result.insert(TaskItemRole, QVariant::fromValue(item));
        fi.reportResult(result);

        emit fileDownloaded(QFileInfo(output->fileName()).fileName(),
                            item.value(ComponentNameRole).toString());
    }
    fi.reportFinished();
}

} // namespace Tavlo
