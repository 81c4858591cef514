/*
 * Keeps the running figures of a file transfer: byte counts, a running hash and the current speed,
 * and turns them into a percentage and a progress text. The transfer's code feeds in bytes and
 * checksum data, while a timer closes a speed sample every 100 ms. The timer needs a running event
 * loop in the observer's thread; without one the speed stays 0 and the remaining time unknown.
 */
#include "filetaskobserver.h"

#include "humanreadablesize.h"
#include "runninghash.h"

#include <array>
#include <numeric>

namespace Tavlo {

namespace {

// Together with the interval this sets the span of the average: 50 samples of 100 ms cover the
// last 5 seconds.
constexpr int SampleCount = 50;
constexpr int SampleInterval = 100; // ms

} // namespace

class FileTaskObserverPrivate
{
public:
    explicit FileTaskObserverPrivate(QCryptographicHash::Algorithm algorithm)
        : hash(algorithm)
    {}

    int timerId = -1;
    qint64 bytesTransfered = 0;
    qint64 bytesToTransfer = 0;
    qint64 bytesDownloadedBeforeResume = 0;
    qint64 totalBytesDownloadedBeforeResume = 0;
    std::array<qint64, SampleCount> samples {};
    unsigned int sampleIndex = 0;
    qint64 bytesPerSecond = 0;
    qint64 currentSampleBytes = 0;
    RunningHash hash;
    QByteArray expectedSha1;
    bool downloadFinished = false;
};

FileTaskObserver::FileTaskObserver(QCryptographicHash::Algorithm algorithm)
    : d_ptr(new FileTaskObserverPrivate(algorithm))
{
    init();
}

FileTaskObserver::~FileTaskObserver()
{
    Q_D(FileTaskObserver);
    if (d->timerId >= 0)
        killTimer(d->timerId);
}

// Makes the observer ready for a new transfer. The old timer is killed before a new one starts, as
// two would close samples twice as often and spoil the speed. The expected checksum is kept.
void FileTaskObserver::init()
{
    Q_D(FileTaskObserver);
    d->hash.reset();
    d->bytesTransfered = 0;
    d->bytesToTransfer = 0;
    d->bytesDownloadedBeforeResume = 0;
    d->totalBytesDownloadedBeforeResume = 0;
    d->samples.fill(0);
    d->sampleIndex = 0;
    d->bytesPerSecond = 0;
    d->currentSampleBytes = 0;
    d->downloadFinished = false;
    if (d->timerId >= 0)
        killTimer(d->timerId);
    d->timerId = startTimer(SampleInterval, Qt::CoarseTimer);
}

QByteArray FileTaskObserver::checkSum() const
{
    return d_func()->hash.result();
}

void FileTaskObserver::addCheckSumData(const QByteArray &data)
{
    d_func()->hash.addData(QByteArrayView(data));
}

void FileTaskObserver::resetCheckSumData()
{
    d_func()->hash.reset();
}

QByteArray FileTaskObserver::expectedSha1() const
{
    return d_func()->expectedSha1;
}

void FileTaskObserver::setExpectedSha1(const QByteArray &sha1)
{
    d_func()->expectedSha1 = sha1;
}

// Feeds the speed only; the transferred total has to be raised separately through
// addBytesTransfered.
void FileTaskObserver::addSample(qint64 bytes)
{
    d_func()->currentSampleBytes += bytes;
}

qint64 FileTaskObserver::bytesTransfered() const
{
    return d_func()->bytesTransfered;
}

void FileTaskObserver::setBytesTransfered(qint64 bytes)
{
    d_func()->bytesTransfered = bytes;
}

void FileTaskObserver::addBytesTransfered(qint64 bytes)
{
    d_func()->bytesTransfered += bytes;
}

qint64 FileTaskObserver::bytesToTransfer() const
{
    return d_func()->bytesToTransfer;
}

void FileTaskObserver::setBytesToTransfer(qint64 bytes)
{
    d_func()->bytesToTransfer = bytes;
}

bool FileTaskObserver::downloadFinished() const
{
    return d_func()->downloadFinished;
}

void FileTaskObserver::setDownloadFinished(bool finished)
{
    d_func()->downloadFinished = finished;
}

void FileTaskObserver::updateBytesDownloadedBeforeResume(qint64 bytes)
{
    d_func()->bytesDownloadedBeforeResume += bytes;
}

// Takes a snapshot of the sum, which itself may go on growing through
// updateBytesDownloadedBeforeResume.
void FileTaskObserver::updateTotalBytesDownloadedBeforeResume()
{
    Q_D(FileTaskObserver);
    d->totalBytesDownloadedBeforeResume = d->bytesDownloadedBeforeResume;
}

qint64 FileTaskObserver::bytesDownloadedBeforeResume() const
{
    return d_func()->bytesDownloadedBeforeResume;
}

qint64 FileTaskObserver::totalBytesDownloadedBeforeResume() const
{
    return d_func()->totalBytesDownloadedBeforeResume;
}

void FileTaskObserver::timerEvent(QTimerEvent *)
{
    Q_D(FileTaskObserver);
    // The samples form a ring: the 51st tick has index 50 and overwrites slot 0, the oldest one.
    d->samples[d->sampleIndex % SampleCount] = d->currentSampleBytes;
    ++d->sampleIndex;
    d->bytesPerSecond = 0;
    d->currentSampleBytes = 0;
    // The unsigned counter can be 0 here only after wrapping round; n would then be 0 and the mean
    // would divide by it.
    if (d->sampleIndex == 0)
        return;

    // Until the ring is full, only the slots already filled count, so the empty ones do not drag
    // the speed down. Three ticks of 10000, 20000 and 30000 bytes have a mean of 20000, which at
    // ten ticks a second makes 200000 bytes per second.
    const unsigned int n = qMin(d->sampleIndex, unsigned(SampleCount));
    const qint64 mean = std::accumulate(d->samples.cbegin(), d->samples.cbegin() + n, qint64(0))
        / qint64(n);
    d->bytesPerSecond = qint64((1000.0 / SampleInterval) * double(mean));
}

int FileTaskObserver::progressValue() const
{
    Q_D(const FileTaskObserver);
    // An unknown size, or one smaller than what has already arrived, gives 0 and never a value
    // above 100.
    if (d->bytesToTransfer <= 0 || d->bytesToTransfer < d->bytesTransfered)
        return 0;
    // Multiplied before dividing, as the integer division would otherwise give 0 until the end: 50
    // of 200 bytes is 25.
    return int(d->bytesTransfered * 100 / d->bytesToTransfer);
}

QString FileTaskObserver::progressText() const
{
    Q_D(const FileTaskObserver);
    QString text;
    if (d->bytesToTransfer > 0) {
        QString done = humanReadableSize(d->bytesTransfered);
        const QString total = humanReadableSize(d->bytesToTransfer);
        const QString unit = total.mid(total.indexOf(QLatin1Char(' ')));
        // A unit common to both sizes is shown once: "3 MB" and "10 MB" become "3 of 10 MB".
        if (done.endsWith(unit))
            done.chop(unit.size());
        text = tr("%1 of %2").arg(done, total);
    } else if (d->bytesTransfered > 0) {
        text = tr("%1 received.").arg(humanReadableSize(d->bytesTransfered));
    }

    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += tr("(%1/sec)").arg(humanReadableSize(d->bytesPerSecond));

    // Both values are needed for an estimate, and a speed of 0 would be a division by zero.
    if (d->bytesToTransfer > 0 && d->bytesPerSecond > 0) {
        const qint64 s = (d->bytesToTransfer - d->bytesTransfered) / d->bytesPerSecond;
        // Each part is what the larger ones leave over: 93784 seconds give 1 day, 2 hours, 3
        // minutes and 4 seconds.
        const qint64 days = s / 86400;
        const qint64 hours = s / 3600 - 24 * days;
        const qint64 minutes = s / 60 - 1440 * days - 60 * hours;
        const qint64 seconds = s - 60 * (s / 60);

        const QString daysPart = days > 0 ? tr("%n day(s), ", "", int(days)) : QString();
        const QString hoursPart = hours > 0 ? tr("%n hour(s), ", "", int(hours)) : QString();
        const QString minutesPart = minutes > 0 ? tr("%n minute(s)", "", int(minutes)) : QString();
        QString secondsPart;
        // Seconds appear only when there is no minutes part, and 0 is shown as 1 so that the text
        // does not promise an end already reached.
        if (minutesPart.isEmpty() && seconds >= 0)
            secondsPart = tr("%n second(s)", "", seconds == 0 ? 1 : int(seconds));
        text += tr(" - %1%2%3%4 remaining.").arg(daysPart, hoursPart, minutesPart, secondsPart);
    } else {
        text += tr(" - unknown time remaining.");
    }
    return text;
}

} // namespace Tavlo
