/*
 * Exercises CopyFileTask by calling doTask directly, without a thread pool. Sources and most
 * targets lie in one temporary directory that lives as long as the test object. run() returns the
 * future of a local QFutureInterface, from which a test reads results, the progress value or,
 * through failureOf, the message of the exception. The cases cover content and checksums, progress
 * in bytes and in percent, an item without a target, and errors on the reading and the writing
 * side.
 */
#include "copyfiletask.h"
#include "taskexception.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

class tst_CopyFileTask : public QObject
{
    Q_OBJECT

private:
    // Creates or overwrites a file in the shared directory and returns its full path. The QFile
    // closes on return, so the content is complete before a task opens the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Stops the whole program on failure, because a QVERIFY would return without a value from
        // a function that has to give a path.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Runs the task in this thread, so that its signals arrive directly.
    static QFuture<FileTaskResult> run(CopyFileTask &task)
    {
        // The returned future shares its state with this object, so it stays usable after the
        // function ends.
        QFutureInterface<FileTaskResult> fi;
        task.doTask(fi);
        return fi.future();
    }

    // Returns the message of the TaskException that results() rethrows. A run that succeeds gives
    // a text with its result count instead, so a wrong success shows up as a readable mismatch.
    static QString failureOf(const QFuture<FileTaskResult> &future)
    {
        try {
            const QList<FileTaskResult> results = future.results();
            return QString::fromLatin1("no failure, %1 results").arg(results.size());
        } catch (const TaskException &e) {
            return e.message();
        }
    }

    QTemporaryDir m_dir;

private slots:
    void copy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<bool>("checksumFile");
        // The byte counts expected from progressChanged, in order; the empty file expects no
        // signal.
        QTest::addColumn<QList<quint64>>("progress");

        QTest::newRow("empty") << QByteArray() << "empty.7z" << false << QList<quint64>();
        // 70000 bytes go in blocks of 32768: after two blocks the count is 65536, and the
        // remaining 4464 bring it to 70000.
        QTest::newRow("three blocks") << QByteArray(70000, 'x') << "big.7z" << false
                                      << QList<quint64>{ 32768, 65536, 70000 };
        QTest::newRow("checksum file")
            << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709") << "a.7z.sha1" << true
            << QList<quint64>{ 40 };
        // The suffix is matched with its case, so this file is hashed like other data and its item
        // gets no checksum.
        QTest::newRow("suffix in capitals is data")
            << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709") << "a.7z.SHA1" << false
            << QList<quint64>{ 40 };
    }

    void copy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, targetName);
        QFETCH(bool, checksumFile);
        QFETCH(QList<quint64>, progress);

        const QString source = writeFile(QLatin1String("source-") + targetName, content);
        const QString target = m_dir.filePath(targetName);
        FileTaskItem item(source, target);
        item.insert(ComponentNameRole, QLatin1String("Component A"));
        CopyFileTask task(item);
        // Sends progress through progressChanged as byte counts; without it the signal stays
        // silent and the future carries a percentage.
        task.setProgressValueInBytes(true);
        QSignalSpy progressSpy(&task, &CopyFileTask::progressChanged);
        QSignalSpy downloadedSpy(&task, &CopyFileTask::fileDownloaded);

        const QList<FileTaskResult> results = run(task).results();
        QCOMPARE(results.size(), 1);
        const FileTaskResult result = results.first();
        QCOMPARE(result.target(), target);
        const FileTaskItem resultItem = result.value(TaskItemRole).value<FileTaskItem>();
        QCOMPARE(resultItem.source(), source);
        // A checksum file is not hashed: its result holds the SHA-1 of empty input, and its text
        // goes into the item.
        const QByteArray hashed = checksumFile ? QByteArray() : content;
        QCOMPARE(result.value(ChecksumRole).toByteArray(),
                 QCryptographicHash::hash(hashed, QCryptographicHash::Sha1));
        QCOMPARE(resultItem.value(ChecksumRole).isValid(), checksumFile);
        if (checksumFile)
            QCOMPARE(resultItem.value(ChecksumRole).toByteArray(), content);

        QList<quint64> seen;
        for (const QList<QVariant> &args : qAsConst(progressSpy))
            seen << args.at(0).value<quint64>();
        // Comparing the whole lists checks the number of signals as well as their values.
        QCOMPARE(seen, progress);
        QCOMPARE(downloadedSpy.size(), 1);
        // The signal carries the bare file name, whereas the result holds the full path.
        QCOMPARE(downloadedSpy.at(0).at(0).toString(), targetName);
        QCOMPARE(downloadedSpy.at(0).at(1).toString(), QLatin1String("Component A"));

        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), content);
    }

    void progressRunsOverTheWholeTask()
    {
        const QList<FileTaskItem> items {
            FileTaskItem(writeFile("one", QByteArray(10, '1')), m_dir.filePath("one.out")),
            FileTaskItem(writeFile("two", QByteArray(10, '2')), m_dir.filePath("two.out"))
        };
        CopyFileTask task(items);
        task.setProgressValueInBytes(true);
        QSignalSpy progressSpy(&task, &CopyFileTask::progressChanged);

        const QList<FileTaskResult> results = run(task).results();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).target(), m_dir.filePath("one.out"));
        QCOMPARE(results.at(1).target(), m_dir.filePath("two.out"));
        QCOMPARE(progressSpy.size(), 2);
        // The count carries on from one item to the next: 10 bytes after the first file, 10 + 10 =
        // 20 after the second.
        QCOMPARE(progressSpy.at(0).at(0).value<quint64>(), 10u);
        QCOMPARE(progressSpy.at(1).at(0).value<quint64>(), 20u);
    }

    void progressInPercentGoesThroughTheFuture()
    {
        CopyFileTask task(writeFile("percent", QByteArray(70000, 'p')), m_dir.filePath("percent.out"));
        QSignalSpy progressSpy(&task, &CopyFileTask::progressChanged);
        const QFuture<FileTaskResult> future = run(task);
        QCOMPARE(future.resultCount(), 1);
        QCOMPARE(future.progressValue(), 100);
        QVERIFY(progressSpy.isEmpty());
    }

    void emptyTargetWritesKeptTemporaryFile()
    {
        // Given a source alone, the task has to choose the output file itself and name it in the
        // result.
        CopyFileTask task(writeFile("temp-source", "temporary"));
        const QList<FileTaskResult> results = run(task).results();
        QCOMPARE(results.size(), 1);
        const QString written = results.first().target();
        QVERIFY(!written.isEmpty());
        QFile file(written);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        QCOMPARE(file.readAll(), QByteArray("temporary"));
        // The file outlives the task, so the test has to remove it.
        file.remove();
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");

        QTest::newRow("no items") << QStringList() << QString() << "Invalid task item count.";
        // The second of three sources does not exist. The first can be copied before the error,
        // yet no result may be left in the future.
        QTest::newRow("missing second source")
            << QStringList{ "first", "missing", "third" } << "out"
            << QString::fromLatin1("Cannot open file \"%1\" for reading: No such file or directory")
                   .arg(QDir::toNativeSeparators(m_dir.filePath("missing")));
        // failures() adds the item's index to a relative target, so nowhere/out becomes
        // nowhere/out.0 in the message.
        QTest::newRow("target directory missing")
            << QStringList{ "first" } << "nowhere/out"
            << QString::fromLatin1("Cannot open file \"%1\" for writing: No such file or directory")
                   .arg(QDir::toNativeSeparators(m_dir.filePath("nowhere/out.0")));
        // Five bytes fit into a write buffer, so the device may refuse them as late as the flush,
        // while 100000 bytes cannot be held back that way; both must give the same message.
        QTest::newRow("small write to full device") << QStringList{ "first" } << "/dev/full"
            << "Writing to file \"/dev/full\" failed: No space left on device";
        QTest::newRow("large write to full device") << QStringList{ "large" } << "/dev/full"
            << "Writing to file \"/dev/full\" failed: No space left on device";
    }

    void failures()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, target);
        QFETCH(QString, message);

        writeFile("first", "first");
        writeFile("third", "third");
        writeFile("large", QByteArray(100000, 'l'));
        QList<FileTaskItem> items;
        for (int i = 0; i < sources.size(); ++i) {
            // An absolute target such as /dev/full is used as it stands: with the directory or an
            // index added it would no longer name the device.
            const QString output = target.startsWith(QLatin1Char('/'))
                ? target : m_dir.filePath(target + QLatin1Char('.') + QString::number(i));
            items << FileTaskItem(m_dir.filePath(sources.at(i)), output);
        }
        CopyFileTask task(items);
        QSignalSpy downloadedSpy(&task, &CopyFileTask::fileDownloaded);
        const QFuture<FileTaskResult> future = run(task);
        // Checked before failureOf, because results() would block on a future that never finishes.
        QVERIFY(future.isFinished());
        QCOMPARE(failureOf(future), message);
        QCOMPARE(future.resultCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_CopyFileTask)

#include "tst_copyfiletask.moc"
