/*
 * Starts an extraction against a loopback client told not to answer block requests, and checks
 * that the worker ends by itself with a failure. The handler emits workerFinished, holds the
 * status and error text, and leaves no extracted file behind. Before that the test confirms the
 * default wait of 30000 ms and shortens it to 2000.
 */
#include "archivefixture.h"
#include "extractworker.h"
#include "libarchivearchive.h"
#include "libarchivearchive_p.h"
#include "loopbackarchiveclient.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// A handler's worker that hears nothing from the client gives up after its
// answer time: the default one, shortened here.
class tst_ExtractWorkerTimeout : public QObject
{
    Q_OBJECT

private slots:
    void silentClientFailsAfterTheWait()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // Home, data and temporary folders all move under the test's own directory before the
        // handler exists, so nothing depends on the user's real ones.
        qputenv("HOME", QFile::encodeName(temp.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path() + QStringLiteral("/data")));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString archivePath = temp.path() + QStringLiteral("/a.tar.gz");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip",
                                      { ArchiveFixture::Entry::file("f.txt", "f") }));

        LibArchiveArchive handler(archivePath);
        LoopbackArchiveClient client(archivePath);
        QVERIFY(client.open());
        client.attach(&handler);
        client.setAnswersBlocks(false);
        ExtractWorker &worker = LibArchiveArchivePrivate::get(&handler)->worker;
        QCOMPARE(worker.answerTimeout(), 30000);
        worker.setAnswerTimeout(2000);

        QSignalSpy finished(&handler, &LibArchiveArchive::workerFinished);
        handler.workerExtract(temp.path() + QStringLiteral("/out"), 1);
        // 45 seconds outlast even the default wait of 30. A worker that ignored the shortened time
        // would still finish here and then be caught by the "within 2 seconds" text below.
        QVERIFY(finished.wait(45000));
        QCOMPARE(client.blockRequests(), 1);
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Failure));
        QCOMPARE(handler.errorString(), QStringLiteral("Cannot read the archive data: no answer "
                                                       "from the client within 2 seconds."));
        QVERIFY(!QFileInfo::exists(temp.path() + QStringLiteral("/out/f.txt")));
    }
};

QTEST_GUILESS_MAIN(tst_ExtractWorkerTimeout)
#include "tst_extractworkertimeout.moc"
