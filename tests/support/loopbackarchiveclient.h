#ifndef TAVLO_TESTS_LOOPBACKARCHIVECLIENT_H
#define TAVLO_TESTS_LOOPBACKARCHIVECLIENT_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>

namespace Tavlo {
class LibArchiveArchive;
}

// Serves a handler's streamed extraction from an archive file in the same
// process, the way the client side of the elevated-rights connection does:
// one block of at most 1 MiB per request, the end marker (never an empty
// block) once the file is at its end, which also rewinds it, and the new
// position, or -30, for each seek. It answers on its own thread, which must
// run an event loop. Tests can silence it or hold back one answer.
class LoopbackArchiveClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LoopbackArchiveClient)

public:
    static constexpr qint64 BlockSize = 1024 * 1024;
    static constexpr qint64 FatalPosition = -30;

    struct Seek
    {
        qint64 offset;
        int whence;
        qint64 answer;
    };

    explicit LoopbackArchiveClient(const QString &fileName, QObject *parent = nullptr);

    QFile *file() { return &m_file; }
    bool open();

    // Requests of the handler are answered through its worker calls.
    void attach(Tavlo::LibArchiveArchive *handler);

    void setAnswersBlocks(bool answers) { m_answersBlocks = answers; }
    void setAnswersSeeks(bool answers) { m_answersSeeks = answers; }
    // The block request with this number (from 1) waits for releaseHeld().
    void holdBlockRequest(int number) { m_holdRequest = number; }
    void releaseHeld();

    int blockRequests() const { return m_blockRequests; }
    QList<qint64> blockSizes() const { return m_blockSizes; }
    int endMarkers() const { return m_endMarkers; }
    QList<Seek> seeks() const { return m_seeks; }

public Q_SLOTS:
    void onDataBlockRequested();
    void onSeekRequested(qint64 offset, int whence);

Q_SIGNALS:
    void dataBlockReady(const QByteArray &block);
    void dataAtEnd();
    void filePositionReady(qint64 position);
    void blockRequestHeld();

private:
    void answerBlock();
    void endData();
    qint64 movedPosition(qint64 offset, int whence);

    QFile m_file;
    QByteArray m_buffer;
    bool m_answersBlocks = true;
    bool m_answersSeeks = true;
    int m_holdRequest = 0;
    int m_blockRequests = 0;
    QList<qint64> m_blockSizes;
    int m_endMarkers = 0;
    QList<Seek> m_seeks;
};

#endif // TAVLO_TESTS_LOOPBACKARCHIVECLIENT_H
