/*
 * Runs one metadata fetch over 2500 local repositories and checks that it is announced as three
 * batches of the default size. The test writes the repositories, hands them to the core's
 * settings, starts the job and collects its batch messages, then cancels at the third so that the
 * rest need not run.
 */
#include "binarymarker.h"
#include "joberror.h"
#include "metadatajob.h"
#include "packagemanagercore.h"
#include "repository.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// The default batch size on a large fetch; a program of its own because
// 2500 downloads take a while under the sanitizers.
class tst_MetadataJobBatches : public QObject
{
    Q_OBJECT

private slots:
    void defaultBatchSizeSplitsLargeFetches()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        qputenv("TMPDIR", root.path().toLocal8Bit());
        qunsetenv("TAVLO_METADATA_SIZE");

        PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>());
        core.settings().setLocalCachePath(root.filePath("cache"));
        core.settings().setPersistentLocalCache(true);

        // A set drops equal entries, so each repository gets a directory, and with it a URL, of
        // its own; 2500 distinct ones at 1000 a batch give 1000 + 1000 + 500, hence the 3/3 below.
        QSet<Repository> repositories;
        const QByteArray updates = "<Updates><ApplicationName>{AnyApplication}</ApplicationName>"
                                   "<ApplicationVersion>1.0.0</ApplicationVersion></Updates>";
        for (int i = 0; i < 2500; ++i) {
            const QString directory = root.filePath(QString("r%1").arg(i));
            QVERIFY(QDir().mkpath(directory));
            QFile file(directory + "/Updates.xml");
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(updates) == updates.size());
            repositories.insert(Repository(QUrl::fromLocalFile(directory), true, false));
        }
        core.settings().setDefaultRepositories(repositories);

        MetadataJob job;
        QCOMPARE(job.batchSize(), 1000);
        job.setPackageManagerCore(&core);
        // The job lives on the stack and is still read after it has finished, so it must not
        // delete itself.
        job.setAutoDelete(false);
        QStringList batches;
        // The third batch announced is all this case needs to see.
        connect(&job, &Job::infoMessage, this, [&job, &batches](Job *, const QString &text) {
            if (!text.contains("Retrieving information"))
                return;
            batches.append(text);
            // Queued, so that the cancel runs from the event loop once the job has returned from
            // emitting this message, not in the middle of it.
            if (text.endsWith(" 3/3 "))
                QMetaObject::invokeMethod(&job, &Job::cancel, Qt::QueuedConnection);
        });
        job.start();
        job.waitForFinished();
        QCOMPARE(job.error(), int(Canceled));
        QCOMPARE(batches, QStringList({ " Retrieving information from remote repositories... 1/3 ",
                                        " Retrieving information from remote repositories... 2/3 ",
                                        " Retrieving information from remote repositories... 3/3 " }));
    }
};

QTEST_GUILESS_MAIN(tst_MetadataJobBatches)

#include "tst_metadatajobbatches.moc"
