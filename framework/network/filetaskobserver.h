#ifndef TAVLO_FILETASKOBSERVER_H
#define TAVLO_FILETASKOBSERVER_H

#include "observer.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QScopedPointer>

namespace Tavlo {

class FileTaskObserverPrivate;

// Follows one file transfer: byte counts, running checksum, expected SHA-1,
// the speed over the last five seconds and the progress line.
class FileTaskObserver : public Observer
{
    Q_OBJECT
    Q_DISABLE_COPY(FileTaskObserver)

public:
    explicit FileTaskObserver(QCryptographicHash::Algorithm algorithm);
    ~FileTaskObserver() override;

    void init();

    QByteArray checkSum() const;
    void addCheckSumData(const QByteArray &data);
    void resetCheckSumData();

    QByteArray expectedSha1() const;
    void setExpectedSha1(const QByteArray &sha1);

    void addSample(qint64 bytes);

    qint64 bytesTransfered() const;
    void setBytesTransfered(qint64 bytes);
    void addBytesTransfered(qint64 bytes);

    qint64 bytesToTransfer() const;
    void setBytesToTransfer(qint64 bytes);

    bool downloadFinished() const;
    void setDownloadFinished(bool finished);

    void updateBytesDownloadedBeforeResume(qint64 bytes);
    void updateTotalBytesDownloadedBeforeResume();
    qint64 bytesDownloadedBeforeResume() const;
    qint64 totalBytesDownloadedBeforeResume() const;

    // One sampling tick; the event is not looked at, so a transfer without
    // an event loop may call it with null.
    void timerEvent(QTimerEvent *event) override;

    int progressValue() const override;
    QString progressText() const override;

private:
    QScopedPointer<FileTaskObserverPrivate> d_ptr;
    Q_DECLARE_PRIVATE(FileTaskObserver)
};

} // namespace Tavlo

#endif // TAVLO_FILETASKOBSERVER_H
