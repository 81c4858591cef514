#include "archivefixture.h"
#include "extractworker.h"
#include "libarchivearchive.h"
#include "loopbackarchiveclient.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// The one case that waits the full time for an answer; it has an executable
// of its own so that it never adds to the time of the others.
class tst_ExtractWorkerTimeout : public QObject
{
    Q_OBJECT

private slots:
    void silentClientFailsAfterTheDefaultWait()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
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

        QSignalSpy finished(&handler, &LibArchiveArchive::workerFinished);
        handler.workerExtract(temp.path() + QStringLiteral("/out"), 1);
        QVERIFY(finished.wait(45000));
        QCOMPARE(client.blockRequests(), 1);
        QCOMPARE(handler.workerStatus(), int(ExtractWorker::Failure));
        QCOMPARE(handler.errorString(), QStringLiteral("Cannot read the archive data: no answer "
                                                       "from the client within 30 seconds."));
        QVERIFY(!QFileInfo::exists(temp.path() + QStringLiteral("/out/f.txt")));
    }
};

QTEST_GUILESS_MAIN(tst_ExtractWorkerTimeout)
#include "tst_extractworkertimeout.moc"
