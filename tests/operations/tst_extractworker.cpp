/*
 * Tests how an extraction running on a worker thread gets its archive data and how it ends when
 * that data stops coming. In most cases a handler's worker asks for blocks or seeks, a loopback
 * client answers from a file on disk, and the test thread keeps its event loop running until the
 * handler reports the end. Others hand the worker a file descriptor, call the libarchive callbacks
 * directly, or drive the client without a worker. Results are then compared with the files
 * written, the signals seen and, for refused archives, the outcome of a local extraction.
 */
#include "archivefixture.h"
#include "extractworker.h"
#include "libarchivearchive.h"
#include "libarchivearchive_p.h"
#include "loopbackarchiveclient.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace Tavlo;
using ArchiveFixture::Entry;
using ArchiveFixture::readFile;
using ArchiveFixture::treeOf;
using ArchiveFixture::writeFile;

// QTest::addColumn and QFETCH store column values in a QVariant, so the entry list must be known
// as a metatype before a data function uses it as a column. The macro has to stand at global
// scope, outside the namespaces.
Q_DECLARE_METATYPE(QList<ArchiveFixture::Entry>)

namespace {

// Milliseconds. This is an upper bound, as QSignalSpy::wait returns as soon as the signal arrives;
// a passing test does not take this long.
const int FinishTimeout = 20000;

// What one streamed extraction reported.
struct Outcome
{
    // Stays false when the wait ran out, which tells a hang from an extraction that ended with a
    // failure.
    bool finished = false;
    // Starts at -1, which is none of the worker's status values 0 to 3.
    int status = -1;
    QString error;
    QStringList entries;
    // Pairs of completed entries and total, in the order they were reported.
    QList<QPair<quint64, quint64>> progress;
};

// Starts one extraction and blocks until it ends or times out, collecting reports on the way. It
// can be called repeatedly on one handler, because it leaves no connection behind.
Outcome extractStreamed(LibArchiveArchive *handler, const QString &target, quint64 count)
{
    Outcome outcome;
    // The spy is set up before the extraction starts, so a very quick end, such as the refusal of
    // a zero count, cannot be missed.
    QSignalSpy finished(handler, &LibArchiveArchive::workerFinished);
    // With the handler as context, a signal emitted on another thread is queued to the handler's
    // thread. The lists are therefore filled while wait() below runs the event loop, without a
    // lock.
    const auto entries = QObject::connect(handler, &AbstractArchive::currentEntryChanged,
        handler, [&outcome](const QString &path) { outcome.entries.append(path); });
    const auto progress = QObject::connect(handler, &AbstractArchive::completedChanged,
        handler, [&outcome](quint64 completed, quint64 total) {
            outcome.progress.append(qMakePair(completed, total));
        });
    handler->workerExtract(target, count);
    // This wait is also what delivers queued signals on the test thread. Blocking here without an
    // event loop would keep them from arriving.
    outcome.finished = finished.wait(FinishTimeout);
    // The lambdas hold references to the local outcome. Left connected, they would write into a
    // dead object during the next extraction on the same handler.
    QObject::disconnect(entries);
    QObject::disconnect(progress);
    outcome.status = handler->workerStatus();
    outcome.error = handler->errorString();
    return outcome;
}

// A handler with a loopback client that serves it from the same file.
struct Streamed
{
    // A constructor cannot return a failure, so a file that does not open leaves the client
    // unattached; callers check isReady() before they extract.
    explicit Streamed(const QString &archivePath)
        : handler(archivePath)
        , client(archivePath)
    {
        if (client.open())
            client.attach(&handler);
    }
    bool isReady() { return client.file()->isOpen(); }

    // Members are destroyed in reverse order, so the client goes first and the handler, with its
    // worker, after it. The constructor also relies on the handler being complete when it is
    // attached.
    LibArchiveArchive handler;
    LoopbackArchiveClient client;
};

// The entries as the current row's archive (its name, format and filter)
// in the folder; empty when it cannot be written.
QString writeRowArchive(const QString &base, const QList<Entry> &entries)
{
    // QFETCH reads the row that is currently running, so this works only when called from a test
    // whose data function has the columns name, format and filter, with exactly these types.
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, filter);
    const QString archivePath = base + QLatin1Char('/') + name;
    // A row without a filter holds a null QByteArray; constData() still gives a pointer to an
    // empty string, not a null pointer.
    if (!ArchiveFixture::write(archivePath, format.constData(), filter.constData(), entries))
        return QString();
    return archivePath;
}

// Opens the way to settings the tests change on the worker itself, such as the answer timeout. The
// worker is a member of the handler's private object, so the pointer must not be used after the
// handler is gone.
ExtractWorker *workerOf(LibArchiveArchive *handler)
{
    return &LibArchiveArchivePrivate::get(handler)->worker;
}

} // namespace

class tst_ExtractWorker : public QObject
{
    Q_OBJECT

private:
    ArchiveFixture::CaseFolders m_cases;

    // A test function runs anew for each data row and takes a folder each time. Checks that a
    // target does not exist depend on nothing being left there by an earlier row.
    QString freshDir() { return m_cases.fresh(); }

    // Entries whose content spans several blocks of the client.
    static QList<Entry> sampleEntries()
    {
        // Order and count matter: tests read entries.at(2) as big.bin, and two of them pass the
        // count as a literal 5. big.bin has 2 * 1048576 + 333 = 2097485 bytes, so stored
        // uncompressed it does not fit into two blocks of 1 MiB.
        return {
            Entry::directory("dir/"),
            Entry::file("dir/small.txt", "hello\n"),
            Entry::file("big.bin", ArchiveFixture::content(2 * 1024 * 1024 + 333, 1)),
            Entry::file("empty"),
            Entry::link("dir/link", "small.txt"),
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cases.isValid());
        // The environment belongs to the whole process. It is changed here, before a test has
        // created a handler or started a worker thread, so nothing reads it while it changes.
        qputenv("HOME", QFile::encodeName(m_cases.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_cases.path() + QStringLiteral("/data")));
        qputenv("TMPDIR", QFile::encodeName(m_cases.path()));
    }

    // workerStatus() hands the status out as a plain int, so the numbers are part of the
    // interface. Reordering the enum or inserting a value in its middle fails here.
    void statusValues()
    {
        QCOMPARE(int(ExtractWorker::Success), 0);
        QCOMPARE(int(ExtractWorker::Failure), 1);
        QCOMPARE(int(ExtractWorker::Canceled), 2);
        QCOMPARE(int(ExtractWorker::Unfinished), 3);
        QCOMPARE(ExtractWorker::DefaultAnswerTimeout, 30000);
    }

    // Handles that never extract streamed data hold no thread; a local
    // extraction does not start it either.
    void workerThreadStartsWithFirstStreamedExtraction()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/a.tar.gz");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip", sampleEntries()));

        LibArchiveArchive handler(archivePath);
        // The thread object exists from the handler's construction; what the test follows is
        // whether it has been started.
        QThread *thread = &LibArchiveArchivePrivate::get(&handler)->workerThread;
        QVERIFY(!thread->isRunning());
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Unfinished));

        // No client is attached yet, so this extraction can take its data only from the handler's
        // own file.
        QVERIFY(handler.open(QIODevice::ReadOnly));
        QVERIFY2(handler.extract(base + QStringLiteral("/local")), qPrintable(handler.errorString()));
        QVERIFY(!thread->isRunning());
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Unfinished));

        LoopbackArchiveClient client(archivePath);
        QVERIFY(client.open());
        client.attach(&handler);
        // The literal 5 is the number of sample entries.
        const Outcome outcome = extractStreamed(&handler, base + QStringLiteral("/streamed"), 5);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.status, int(ExtractWorker::Success));
        QVERIFY(thread->isRunning());
        // Thread affinity decides where queued calls to the worker run, so being started is not
        // enough: the worker must also have been moved to this thread.
        QVERIFY(workerOf(&handler)->thread() == thread);
    }

    // A total of zero is refused before anything else happens: no block is requested and the
    // target folder is not created.
    void zeroCount()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/a.zip");
        QVERIFY(ArchiveFixture::write(archivePath, "zip", "", sampleEntries()));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;
        // Requests are counted at both ends, as signals leaving the handler and as calls reaching
        // the client, so a lost connection cannot pass for a worker that stayed quiet.
        QSignalSpy requests(&handler, &LibArchiveArchive::dataBlockRequested);

        const Outcome outcome = extractStreamed(&handler, base + QStringLiteral("/out"), 0);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.status, int(ExtractWorker::Failure));
        QCOMPARE(outcome.error, QStringLiteral("The file count for current archive is null!"));
        QCOMPARE(requests.count(), 0);
        QCOMPARE(client.blockRequests(), 0);
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/out")));
    }

    // A handed-over file is read at the worker's own position, with no
    // request to anyone, and closed when the extraction is done.
    void descriptorSource_data()
    {
        // These three columns are the ones writeRowArchive() fetches; their names and types must
        // match there.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("filter");

        QTest::newRow("tar.gz") << "a.tar.gz" << QByteArray("pax") << QByteArray("gzip");
        QTest::newRow("zip, which seeks") << "a.zip" << QByteArray("zip") << QByteArray();
        QTest::newRow("7z") << "a.7z" << QByteArray("7zip") << QByteArray();
    }
    void descriptorSource()
    {
        const QString base = freshDir();
        const QList<Entry> entries = sampleEntries();
        const QString archivePath = writeRowArchive(base, entries);
        QVERIFY(!archivePath.isEmpty());
        const int opened = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(opened >= 0);
        // The handing side's offset is shared with the copy and stays.
        QCOMPARE(::lseek(opened, 7, SEEK_SET), off_t(7));
        // dup() gives a second descriptor for the same open file, with one shared offset. The test
        // keeps the first to watch that offset and gives the second away.
        const int handed = ::dup(opened);
        QVERIFY(handed >= 0);

        // Built without a path and without a client, so the descriptor is the only place the data
        // can come from.
        LibArchiveArchive handler;
        QSignalSpy blocks(&handler, &LibArchiveArchive::dataBlockRequested);
        QSignalSpy seeks(&handler, &LibArchiveArchive::seekRequested);
        QSignalSpy finished(&handler, &LibArchiveArchive::workerFinished);
        const QString target = base + QStringLiteral("/out");
        // From here on the descriptor belongs to the handler's side; the test must not close it
        // itself.
        handler.workerExtractFromDescriptor(handed, target, quint64(entries.size()));
        QVERIFY(finished.wait(FinishTimeout));
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Success));
        QVERIFY2(handler.errorString().isEmpty(), qPrintable(handler.errorString()));
        QCOMPARE(blocks.count(), 0);
        QCOMPARE(seeks.count(), 0);
        QCOMPARE(readFile(target + QStringLiteral("/big.bin")), entries.at(2).data);
        QCOMPARE(readFile(target + QStringLiteral("/dir/small.txt")), QByteArray("hello\n"));
        // Still 7 means that the worker read by explicit position. Plain reads on the copy would
        // have moved this offset too, and an extraction starting at the shared offset would have
        // missed the first 7 bytes of the archive.
        QCOMPARE(::lseek(opened, 0, SEEK_CUR), off_t(7));
        // fcntl() fails with -1 on a closed descriptor. The check holds as long as nothing has
        // opened another file under the freed number in the meantime.
        QCOMPARE(::fcntl(handed, F_GETFD), -1);
        // A cancel that comes too late changes nothing.
        workerOf(&handler)->cancel();
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Success));

        // The next extraction asks for its blocks again.
        handler.workerExtract(base + QStringLiteral("/streamed"), quint64(entries.size()));
        // No client is attached, so nobody will answer; the request alone shows that the worker
        // has gone back to streaming and does not hold on to the descriptor it closed.
        QVERIFY(blocks.wait(FinishTimeout));
        handler.workerCancel();
        ::close(opened);
    }

    // A file handed over for an extraction that never ran goes with the handle.
    void unusedDescriptorIsClosed()
    {
        const int handed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(handed >= 0);
        {
            // The inner scope ends the handler's life before the check. No extraction is started,
            // so the descriptor can only be closed by the destruction.
            LibArchiveArchive handler;
            workerOf(&handler)->setSourceDescriptor(handed);
        }
        QCOMPARE(::fcntl(handed, F_GETFD), -1);
    }

    void fullAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("filter");
        // Whether the client must see at least one seek. Where this is false, a single seek fails
        // the row.
        QTest::addColumn<bool>("seeks");

        QTest::newRow("tar.gz") << "a.tar.gz" << QByteArray("pax") << QByteArray("gzip") << false;
        // Zip keeps its central directory at the end of the file, and 7z reaches its header
        // through an offset stored at the start, so reading them involves jumps that a tar.gz
        // stream does not need.
        QTest::newRow("zip") << "a.zip" << QByteArray("zip") << QByteArray() << true;
        QTest::newRow("7z") << "a.7z" << QByteArray("7zip") << QByteArray() << true;
    }

    // A client that answers everything gets the archive as a local
    // extraction would write it, with one progress report per entry.
    void fullAnswers()
    {
        QFETCH(bool, seeks);

        const QString base = freshDir();
        const QList<Entry> entries = sampleEntries();
        const QString archivePath = writeRowArchive(base, entries);
        QVERIFY(!archivePath.isEmpty());

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;

        const QString target = base + QStringLiteral("/out");
        const Outcome outcome = extractStreamed(&handler, target, quint64(entries.size()));
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.status, int(ExtractWorker::Success));

        // For five entries the expected list is (1,5), (2,5) up to (5,5), so a skipped, doubled or
        // reordered report fails as well.
        QList<QPair<quint64, quint64>> expectedProgress;
        for (int i = 1; i <= entries.size(); ++i)
            expectedProgress.append(qMakePair(quint64(i), quint64(entries.size())));
        QCOMPARE(outcome.progress, expectedProgress);
        // The target folder does not exist beforehand, and creating it is reported like an entry.
        // That is why five entries give six paths.
        QCOMPARE(outcome.entries.first(), target);
        QCOMPARE(outcome.entries.size(), entries.size() + 1);
        QVERIFY(outcome.entries.contains(target + QStringLiteral("/dir/small.txt")));

        QCOMPARE(readFile(target + QStringLiteral("/big.bin")), entries.at(2).data);
        QCOMPARE(readFile(target + QStringLiteral("/dir/small.txt")), QByteArray("hello\n"));
        QCOMPARE(QFileInfo(target + QStringLiteral("/empty")).size(), 0);
        // The archive stores the relative text small.txt; symLinkTarget() resolves it against the
        // link's folder and returns an absolute path.
        QCOMPARE(QFileInfo(target + QStringLiteral("/dir/link")).symLinkTarget(),
                 target + QStringLiteral("/dir/small.txt"));

        // An empty block would look like the end of the data to libarchive, for which a read of 0
        // bytes means just that.
        QVERIFY(!client.blockSizes().contains(0));
        // Both sides are booleans: seeks were recorded exactly when the row expects them.
        QCOMPARE(!client.seeks().isEmpty(), seeks);
        for (const LoopbackArchiveClient::Seek &seek : client.seeks())
            QVERIFY(seek.answer >= 0);

        // The same handle serves a second extraction from a fresh start.
        const QString again = base + QStringLiteral("/again");
        // The client serves blocks from its file's current position, and the first run may have
        // left that anywhere. Without the rewind the second run could start in the middle of the
        // archive.
        client.file()->seek(0);
        const Outcome second = extractStreamed(&handler, again, quint64(entries.size()));
        QCOMPARE(second.status, int(ExtractWorker::Success));
        QCOMPARE(readFile(again + QStringLiteral("/big.bin")), entries.at(2).data);
    }

    void seekAnswer_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("start") << true << qint64(0) << qint64(0);
        QTest::newRow("inside") << true << qint64(12345) << qint64(12345);
        // The value is above 2^32 = 4294967296. Squeezed through 32 bits it would come back as
        // 705032704.
        QTest::newRow("past 4 GiB") << true << qint64(5000000000LL) << qint64(5000000000LL);
        // A negative answer is passed on as it is, not treated as silence and not turned into a
        // position.
        QTest::newRow("client cannot seek") << true << qint64(-30) << qint64(-30);
        // The position of an earlier answer would read the wrong bytes.
        QTest::newRow("no answer") << false << qint64(0) << qint64(ARCHIVE_FATAL);
    }

    // The seek callback hands libarchive exactly what the client reported.
    void seekAnswer()
    {
        QFETCH(bool, answers);
        QFETCH(qint64, position);
        QFETCH(qint64, expected);

        ExtractWorker worker;
        // Milliseconds; short, because the row without an answer has to sit through the whole
        // timeout.
        worker.setAnswerTimeout(100);
        // Plays an answer left over from an earlier seek. No row expects 777, so a callback that
        // returned it without waiting would fail.
        worker.onFilePositionChanged(777);
        QSignalSpy requested(&worker, &ExtractWorker::seekRequested);
        connect(&worker, &ExtractWorker::seekRequested, &worker, [&] {
            if (answers) {
                // The worker lives in the test's own thread here. Queuing the call lets the
                // request signal return first, so the answer arrives while the callback is
                // waiting, as it would from a real client.
                QMetaObject::invokeMethod(&worker, [&] { worker.onFilePositionChanged(position); },
                                          Qt::QueuedConnection);
            }
        });

        // Offset and whence must reach the signal unchanged, as checked below. The null archive
        // pointer shows that the callback works from its client data alone.
        QCOMPARE(qint64(ExtractWorker::seekCallback(nullptr, &worker, 4242, 2)), expected);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().at(0).toLongLong(), qint64(4242));
        QCOMPARE(requested.first().at(1).toInt(), 2);
        // Without a worker there is nobody to ask, so the callback fails at once.
        QCOMPARE(qint64(ExtractWorker::seekCallback(nullptr, nullptr, 0, 0)), qint64(ARCHIVE_FATAL));
    }

    void readAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        // The callback's return value: a byte count, 0 for the end of the data, or a negative
        // libarchive code.
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QByteArray>("data");

        QTest::newRow("block") << "block" << qint64(5) << QByteArray("block");
        QTest::newRow("end marker") << "end" << qint64(0) << QByteArray();
        // Read as the end of the data, silence could pass for a short archive.
        QTest::newRow("no answer") << "none" << qint64(ARCHIVE_FATAL) << QByteArray();
        // The stale block must be dropped when the request is made. Keeping it would return its 5
        // bytes as the answer to a question asked later.
        QTest::newRow("block before the request only") << "early" << qint64(ARCHIVE_FATAL)
                                                       << QByteArray();
    }

    void readAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, expected);
        QFETCH(QByteArray, data);

        ExtractWorker worker;
        worker.setAnswerTimeout(100);
        if (answer == QLatin1String("early"))
            worker.addDataBlock("stale");
        connect(&worker, &ExtractWorker::dataBlockRequested, &worker, [&] {
            if (answer == QLatin1String("block")) {
                QMetaObject::invokeMethod(&worker, [&] { worker.addDataBlock("block"); },
                                          Qt::QueuedConnection);
            } else if (answer == QLatin1String("end")) {
                // The end marker carries no data; raising the worker's own signal stands for a
                // client that has reached the end of its file.
                QMetaObject::invokeMethod(&worker, [&] { emit worker.dataAtEnd(); },
                                          Qt::QueuedConnection);
            }
        });

        const void *buffer = nullptr;
        const qint64 size = ExtractWorker::readCallback(nullptr, &worker, &buffer);
        QCOMPARE(size, expected);
        // On an error the buffer has no meaning and is not looked at. For the end marker the size
        // is 0, which gives an empty array whatever the pointer is.
        if (size >= 0)
            QCOMPARE(QByteArray(static_cast<const char *>(buffer), int(size)), data);
        QCOMPARE(qint64(ExtractWorker::readCallback(nullptr, nullptr, &buffer)), qint64(ARCHIVE_FATAL));
    }

    void silentClient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("silentSeeks");
        // A file that must not appear in the target; empty where the row makes no such check.
        QTest::addColumn<QString>("missing");

        // The first entry fills the first block exactly: the stream is cut
        // where the next header would start.
        QTest::newRow("block at an entry boundary") << "a.tar" << QByteArray("ustar")
            << QList<Entry>{ Entry::file("first.bin", ArchiveFixture::content(1024 * 1024 - 512)),
                             Entry::file("second.bin", "second") }
            << false << "second.bin";
        QTest::newRow("seek") << "a.zip" << QByteArray("zip")
            << QList<Entry>{ Entry::file("first.bin", "first"), Entry::file("second.bin", "second") }
            << true << QString();
    }

    // A client that stops answering fails the extraction, whatever libarchive
    // would make of the missing data.
    void silentClient()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, silentSeeks);
        QFETCH(QString, missing);

        const QString base = freshDir();
        const QString archivePath = base + QLatin1Char('/') + name;
        QVERIFY(ArchiveFixture::write(archivePath, format.constData(), "", entries));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;
        // 1500 milliseconds, which the expected message below spells as 1.5 seconds; the two must
        // be changed together.
        workerOf(&handler)->setAnswerTimeout(1500);
        client.setAnswersSeeks(!silentSeeks);
        // The first block is delivered and the second request is held back for good. In the seek
        // row blocks are answered normally, so the silence there comes from the seek alone.
        if (!silentSeeks)
            client.holdBlockRequest(2);

        const QString target = base + QStringLiteral("/out");
        const Outcome outcome = extractStreamed(&handler, target, quint64(entries.size()));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.status, int(ExtractWorker::Failure));
        QCOMPARE(outcome.error, QStringLiteral("Cannot read the archive data: no answer from the "
                                               "client within 1.5 seconds."));
        if (!missing.isEmpty())
            QVERIFY(!QFileInfo::exists(target + QLatin1Char('/') + missing));
    }

    // A cancel reaches the worker while it waits for a block: the entry being
    // written is completed, no further header is read.
    void cancelWhileWaiting()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/a.tar");
        // 1536 KiB is one and a half blocks. Block one brings the header and 1048064 bytes of the
        // content, so the remaining 524800 have to come from block two, and the worker waits in
        // the middle of this entry.
        const QByteArray first = ArchiveFixture::content(1536 * 1024, 1);
        const QList<Entry> entries = { Entry::file("first.bin", first),
                                       Entry::file("second.bin", ArchiveFixture::content(1536 * 1024, 2)),
                                       Entry::file("third.txt", "third") };
        QVERIFY(ArchiveFixture::write(archivePath, "ustar", "", entries));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;
        client.holdBlockRequest(2);
        // Set only after the comparison in the lambda has passed. A failing QTRY_COMPARE returns
        // from the lambda, not from the test, so the flag shows that the held phase ran to its
        // end.
        bool statusWhileHeld = false;
        connect(&client, &LoopbackArchiveClient::blockRequestHeld, this, [&] {
            // The order matters: cancel, wait until the status shows it, then release the block.
            // Released earlier, the worker could go on to the next entry before it notices the
            // cancel.
            handler.workerCancel();
            QTRY_COMPARE_WITH_TIMEOUT(handler.workerStatus(), int(ExtractWorker::Canceled), 5000);
            statusWhileHeld = true;
            client.releaseHeld();
        });

        const QString target = base + QStringLiteral("/out");
        const Outcome outcome = extractStreamed(&handler, target, quint64(entries.size()));
        QVERIFY(outcome.finished);
        QVERIFY(statusWhileHeld);
        QCOMPARE(outcome.status, int(ExtractWorker::Canceled));
        QCOMPARE(outcome.error, QStringLiteral("Extract canceled."));
        QCOMPARE(readFile(target + QStringLiteral("/first.bin")), first);
        // The header of second.bin starts at 512 + 1572864 = 1573376, inside the block just
        // released. Its data was at hand, so it was the cancel that stopped the worker.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/second.bin")));
        QCOMPARE(outcome.progress, (QList<QPair<quint64, quint64>>{ qMakePair(quint64(1), quint64(3)) }));
    }

    // Destroying a handle ends the wait of its worker at once; with a wait
    // that outlasts the test's time limit a hang shows up as a failure.
    void destroyedWhileWaiting()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/a.tar.gz");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip", sampleEntries()));

        // Held by pointer so that the test can destroy the handler in the middle of an extraction,
        // while the client stays alive.
        auto handler = std::make_unique<LibArchiveArchive>(archivePath);
        // Ten minutes, in milliseconds.
        workerOf(handler.get())->setAnswerTimeout(10 * 60 * 1000);
        LoopbackArchiveClient client(archivePath);
        QVERIFY(client.open());
        client.attach(handler.get());
        client.setAnswersBlocks(false);

        handler->workerExtract(base + QStringLiteral("/out"), 5);
        // A counted request means that the worker has asked and now waits. Destroying the handler
        // before that would not test the wait.
        QTRY_COMPARE(client.blockRequests(), 1);
        handler.reset();
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/out/big.bin")));
    }

    void endMarkerFirst()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/empty.tar");
        // With a file of zero bytes the client's first answer is already the end marker.
        QVERIFY(writeFile(archivePath, QByteArray()));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;

        const Outcome outcome = extractStreamed(&handler, base + QStringLiteral("/out"), 1);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.status, int(ExtractWorker::Failure));
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Cannot open archive for reading: ")),
                 qPrintable(outcome.error));
        // Some text must follow the prefix, so that the reason for the failure is not lost; the
        // comparison asks for at least two characters.
        QVERIFY(outcome.error.size() > int(qstrlen("Cannot open archive for reading: ")) + 1);
        QCOMPARE(client.blockSizes(), QList<qint64>());
        // At least one, as the worker may ask again after the first end marker.
        QVERIFY(client.endMarkers() >= 1);
        // The target it made is removed again when nothing was written.
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/out")));
    }

    void guardDirectoriesOutermostFirst()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/a.tar.gz");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip", { Entry::file("f.txt", "f") }));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;

        // Three levels are missing below the base folder. Each is created and reported on its own,
        // parents before children, and the entry comes last.
        const Outcome outcome = extractStreamed(&handler, base + QStringLiteral("/a/b/c"), 1);
        QCOMPARE(outcome.status, int(ExtractWorker::Success));
        QCOMPARE(outcome.entries, (QStringList{ base + QStringLiteral("/a"),
                                                base + QStringLiteral("/a/b"),
                                                base + QStringLiteral("/a/b/c"),
                                                base + QStringLiteral("/a/b/c/f.txt") }));
    }

    void refusedLikeLocalExtraction_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("blocker");

        // The blocker puts a file into sub, so sub is a directory that is not empty, and the plain
        // file of that name cannot take its place.
        QTest::newRow("file in place of a directory in use")
            << QList<Entry>{ Entry::file("ok.txt", "ok"), Entry::file("sub", "x") }
            << "sub/keep";
        QTest::newRow("dot-dot name")
            << QList<Entry>{ Entry::file("ok.txt", "ok"), Entry::file("a/../../outside/evil", "x") }
            << QString();
        QTest::newRow("symbolic link then file below it")
            << QList<Entry>{ Entry::link("evil", "@OUTSIDE@"), Entry::file("evil/victim", "x") }
            << QString();
        QTest::newRow("dot-dot hard link")
            << QList<Entry>{ Entry::hardLink("h", "../outside/victim") } << QString();
    }

    // The worker runs with the server's rights: it refuses exactly what a
    // local extraction refuses, with the same message.
    void refusedLikeLocalExtraction()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, blocker);

        const QString base = freshDir();
        const QString outside = base + QStringLiteral("/outside");
        QVERIFY(writeFile(outside + QStringLiteral("/victim"), "original"));
        // The outside folder is known only at run time, so rows write a placeholder that is
        // replaced here, before the archive is made.
        for (Entry &entry : entries)
            entry.symlink.replace("@OUTSIDE@", QFile::encodeName(outside));
        const QString archivePath = base + QStringLiteral("/bad.tar");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "", entries));
        const QString target = base + QStringLiteral("/target");
        // Both runs must start from the same state. Whatever the local extraction left in the
        // target would otherwise change what the streamed one meets and spoil the comparison of
        // the trees.
        const auto prepareTarget = [&] {
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            if (!blocker.isEmpty())
                QVERIFY(writeFile(target + QLatin1Char('/') + blocker, "in the way"));
        };

        LibArchiveArchive local(archivePath);
        QVERIFY(local.open(QIODevice::ReadOnly));
        prepareTarget();
        QVERIFY(!local.extract(target, quint64(entries.size())));
        const QString localError = local.errorString();
        // Taken over the whole base folder, not just the target, so a file written beside the
        // target shows up too. It must be recorded before the target is reset.
        const QStringList localTree = treeOf(base);

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        prepareTarget();
        const Outcome outcome = extractStreamed(&handler, target, quint64(entries.size()));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.status, int(ExtractWorker::Failure));
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Cannot write entry \"%1/").arg(target)),
                 qPrintable(outcome.error));
        // The target path is the same in both runs, so the messages can be compared whole, with
        // the path in them.
        QCOMPARE(outcome.error, localError);
        QCOMPARE(treeOf(base), localTree);
        QCOMPARE(readFile(outside + QStringLiteral("/victim")), QByteArray("original"));
    }

    // -- The loopback client on its own

    // After the last full block the client rewinds and sends the end
    // marker; it never sends an empty block.
    void clientExactMultipleOfBlockSize()
    {
        const QString path = freshDir() + QStringLiteral("/two-mib.bin");
        QVERIFY(writeFile(path, ArchiveFixture::content(2 * 1024 * 1024)));
        LoopbackArchiveClient client(path);
        QVERIFY(client.open());
        QSignalSpy blocks(&client, &LoopbackArchiveClient::dataBlockReady);
        QSignalSpy ends(&client, &LoopbackArchiveClient::dataAtEnd);

        // Four requests against a file of two blocks: two give data and leave the position at
        // 2097152, the third finds nothing more, sends the end marker and rewinds to 0, and the
        // fourth reads the first block again. That makes three blocks and one end marker.
        client.onDataBlockRequested();
        client.onDataBlockRequested();
        QCOMPARE(client.file()->pos(), qint64(2 * 1024 * 1024));
        client.onDataBlockRequested();
        QCOMPARE(ends.count(), 1);
        QCOMPARE(client.file()->pos(), qint64(0));
        client.onDataBlockRequested();

        QCOMPARE(blocks.count(), 3);
        for (const QList<QVariant> &block : blocks)
            QCOMPARE(block.at(0).toByteArray().size(), 1024 * 1024);
        QCOMPARE(client.blockSizes(), (QList<qint64>{ 1048576, 1048576, 1048576 }));
    }

    // A tar of exactly 2 MiB goes through the worker in two full blocks.
    void exactMultipleOfBlockSizeExtracts()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/two-mib.tar");
        // The parts add up to 2 MiB: a 512 byte header, 2097152 - 1536 = 2095616 bytes of content,
        // and the two 512 byte zero blocks that end a tar. The size check below guards this sum,
        // since padding at the end would spoil the case.
        const QByteArray data = ArchiveFixture::content(2 * 1024 * 1024 - 3 * 512, 3);
        QVERIFY(ArchiveFixture::write(archivePath, "ustar", "", { Entry::file("data.bin", data) }, 512));
        QCOMPARE(QFileInfo(archivePath).size(), qint64(2 * 1024 * 1024));

        Streamed streamed(archivePath);
        QVERIFY(streamed.isReady());
        LibArchiveArchive &handler = streamed.handler;
        LoopbackArchiveClient &client = streamed.client;
        const Outcome outcome = extractStreamed(&handler, base + QStringLiteral("/out"), 1);
        QCOMPARE(outcome.status, int(ExtractWorker::Success));
        QCOMPARE(readFile(base + QStringLiteral("/out/data.bin")), data);
        QVERIFY(!client.blockSizes().contains(0));
        // Only the first two sizes are fixed. The client rewinds with its end marker, so a further
        // request would bring a block from the start again.
        QCOMPARE(client.blockSizes().mid(0, 2), (QList<qint64>{ 1048576, 1048576 }));
    }

    void clientSeeks_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<qint64>("offset");
        // The values 0, 1 and 2 are those of SEEK_SET, SEEK_CUR and SEEK_END.
        QTest::addColumn<int>("whence");
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<qint64>("position");

        // The file holds 1000 bytes and stands at 100.
        QTest::newRow("from the start") << true << qint64(10) << 0 << qint64(10) << qint64(10);
        // 100 + 50 = 150.
        QTest::newRow("from the current position") << true << qint64(50) << 1 << qint64(150)
                                                   << qint64(150);
        // 1000 - 10 = 990.
        QTest::newRow("from the end") << true << qint64(-10) << 2 << qint64(990) << qint64(990);
        QTest::newRow("unknown whence") << true << qint64(0) << 3 << qint64(-30) << qint64(100);
        // 100 - 200 = -100 lies before the file. The client answers with the error and the
        // position stays at 100, so a refused seek does not disturb later reads.
        QTest::newRow("before the start") << true << qint64(-200) << 1 << qint64(-30) << qint64(100);
        QTest::newRow("file not open") << false << qint64(0) << 0 << qint64(-30) << qint64(0);
    }

    void clientSeeks()
    {
        QFETCH(bool, opened);
        QFETCH(qint64, offset);
        QFETCH(int, whence);
        QFETCH(qint64, answer);
        QFETCH(qint64, position);

        const QString path = freshDir() + QStringLiteral("/data.bin");
        QVERIFY(writeFile(path, QByteArray(1000, 'x')));
        LoopbackArchiveClient client(path);
        if (opened) {
            QVERIFY(client.open());
            QVERIFY(client.file()->seek(100));
        }
        QSignalSpy answers(&client, &LoopbackArchiveClient::filePositionReady);

        client.onSeekRequested(offset, whence);
        // Failures are answered too, with exactly one signal. A client that kept quiet would leave
        // the worker waiting until its timeout.
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.first().at(0).toLongLong(), answer);
        QCOMPARE(client.file()->pos(), position);
    }

    // The client is never opened here. A block request must still get an end marker, so that the
    // asking side is not left without an answer.
    void clientWithoutFile()
    {
        LoopbackArchiveClient client(freshDir() + QStringLiteral("/missing.bin"));
        QSignalSpy blocks(&client, &LoopbackArchiveClient::dataBlockReady);
        QSignalSpy ends(&client, &LoopbackArchiveClient::dataAtEnd);
        client.onDataBlockRequested();
        QCOMPARE(blocks.count(), 0);
        QCOMPARE(ends.count(), 1);
    }
};

// Creates a QCoreApplication, which gives the event loop that queued signals and spies need,
// without requiring a display.
QTEST_GUILESS_MAIN(tst_ExtractWorker)
#include "tst_extractworker.moc"
