#ifndef TAVLO_EXTRACTWORKER_H
#define TAVLO_EXTRACTWORKER_H

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>

namespace Tavlo {

// Extracts an archive whose bytes come from elsewhere: it asks for every
// block and every change of read position through signals and waits, in a
// local event loop of its own thread, for the answer to arrive through the
// slots. Lives on the worker thread of a LibArchiveArchive.
class ExtractWorker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ExtractWorker)

public:
    enum Status {
        Success = 0,
        Failure = 1,
        Canceled = 2,
        Unfinished = 3
    };
    Q_ENUM(Status)

    static constexpr int DefaultAnswerTimeout = 30000;

    explicit ExtractWorker(QObject *parent = nullptr);
    ~ExtractWorker() override;

    Status status() const { return m_status.load(); }

    // How long one request waits for its answer, in milliseconds.
    int answerTimeout() const { return m_answerTimeout.load(); }
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }

    // The next extraction reads the archive from this open file itself
    // instead of asking for its blocks; the worker closes it, also when it
    // goes before that extraction ran. Safe from any thread.
    void setSourceDescriptor(int descriptor);

    static la_ssize_t readCallback(archive *reader, void *data, const void **buffer);
    static la_int64_t seekCallback(archive *reader, void *data, la_int64_t offset, int whence);

public Q_SLOTS:
    // The protected paths and the size bound are those of a local
    // extraction (AbstractArchive::setProtectedPaths, setMaximumExtractedSize).
    void extract(const QString &dirPath, quint64 totalFiles,
                 const QStringList &protectedPaths = QStringList(), quint64 maximumSize = 0);
    void addDataBlock(QByteArray buffer);
    void onFilePositionChanged(qint64 pos);
    void cancel();

Q_SIGNALS:
    void dataBlockRequested();
    void dataAtEnd();
    void dataReadyForRead();
    void seekRequested(qint64 offset, int whence);
    void seekReady();
    void finished(const QString &errorString);
    void currentEntryChanged(const QString &filename);
    void completedChanged(quint64 completed, quint64 total);

private:
    enum class Answer { Arrived, Ended, TimedOut, Interrupted };

    Answer waitForAnswer(void (ExtractWorker::*arrived)(), void (ExtractWorker::*ended)());
    QString extractEntries(const QString &dirPath, quint64 totalFiles,
                           const QStringList &protectedPaths, quint64 maximumSize);
    // Sets the status to Failure; returns the text to report.
    QString failure(const QString &errorString);
    QString timeoutText() const;

    la_ssize_t readSource(archive *reader, const void **buffer);
    la_int64_t seekSource(archive *reader, la_int64_t offset, int whence);

    QByteArray m_data;
    qint64 m_lastPosition = 0;
    std::atomic<int> m_pendingSource { -1 };
    // The file of the running extraction, read at its own position: the
    // descriptor may share its offset with the process that handed it over.
    int m_source = -1;
    qint64 m_sourcePosition = 0;
    std::atomic<Status> m_status { Unfinished };
    std::atomic<int> m_answerTimeout { DefaultAnswerTimeout };
    bool m_timedOut = false;
};

} // namespace Tavlo

#endif // TAVLO_EXTRACTWORKER_H
