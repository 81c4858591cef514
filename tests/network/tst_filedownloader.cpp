#include "authenticationrequiredexception.h"
#include "copyfiletask.h"
#include "downloadertesthelpers.h"
#include "filedownloader.h"
#include "filedownloader_p.h"
#include "localfiledownloader.h"
#include "resultlock.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <stdexcept>

using namespace LumoUpdater;
using Tavlo::FileTaskItem;
using Tavlo::FileTaskResult;

namespace {

// A task that fails in the way its test asks for.
class ThrowingTask : public Tavlo::AbstractFileTask
{
    Q_OBJECT

public:
    explicit ThrowingTask(std::function<void()> thrower)
        : m_thrower(std::move(thrower))
    {}

    void setProgressValueInBytes(bool) {}
    void doTask(QFutureInterface<FileTaskResult> &fi) override
    {
        fi.reportStarted();
        m_thrower();
    }

Q_SIGNALS:
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void progressChanged(quint64 progress);

private:
    std::function<void()> m_thrower;
};

// Answers each item of its chunk with a verified result, then fails the run
// as its test asks.
class FailingAfterResultsTask : public Tavlo::AbstractFileTask
{
    Q_OBJECT

public:
    using Failure = std::function<void(QFutureInterface<FileTaskResult> &)>;

    FailingAfterResultsTask(const QList<FileTaskItem> &items, Failure failure)
        : m_failure(std::move(failure))
    {
        setTaskItems(items);
    }

    void setProgressValueInBytes(bool) {}
    void doTask(QFutureInterface<FileTaskResult> &fi) override
    {
        fi.reportStarted();
        for (const FileTaskItem &item : taskItems()) {
            FileTaskResult result;
            result.insert(Tavlo::ChecksumRole, QByteArray::fromHex(item.value(Tavlo::ChecksumRole).toByteArray()));
            result.insert(Tavlo::TargetRole, item.value(Tavlo::TargetRole));
            result.insert(Tavlo::TaskItemRole, QVariant::fromValue(item));
            fi.reportResult(result);
        }
        m_failure(fi);
    }

Q_SIGNALS:
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void progressChanged(quint64 progress);

private:
    Failure m_failure;
};

// Copies like the local downloader, records each chunk and the tasks still
// alive, and lets one pass fail on request.
class RecordingDownloader : public FileDownloader
{
    Q_OBJECT

public:
    explicit RecordingDownloader(QObject *parent = nullptr)
        : FileDownloader(QLatin1String("file"), parent)
    {}

    RecordingDownloader *clone(QObject *parent) const override { return new RecordingDownloader(parent); }
    void reset() override { resetTasks(); }

    bool doDownload(DownloadType type) override
    {
        if (isDownloadAborted())
            return false;
        const QList<FileTaskItem> chunk = fileItemsInChunks();
        if (chunk.isEmpty())
            return false;
        chunks[type].append(chunk.size());
        Tavlo::AbstractFileTask *task = nullptr;
        if (failAfterResults && type == Archive) {
            auto failing = new FailingAfterResultsTask(chunk, failAfterResults);
            setupFileTask(failing, type);
            task = failing;
        } else if (thrower && failingPass == type) {
            auto throwing = new ThrowingTask(thrower);
            setupFileTask(throwing, type);
            task = throwing;
        } else {
            auto copy = new Tavlo::CopyFileTask(chunk);
            setupFileTask(copy, type);
            task = copy;
        }
        ++tasksAlive;
        connect(task, &QObject::destroyed, this, [this] { --tasksAlive; });
        return true;
    }

    QHash<int, QList<int>> chunks;
    int tasksAlive = 0;
    std::function<void()> thrower;
    DownloadType failingPass = Sha1;
    FailingAfterResultsTask::Failure failAfterResults;
};

} // namespace

class tst_FileDownloader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    void writeFile(const QString &name, const QByteArray &content)
    {
        const QString filePath = path(name);
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(filePath));
    }

    // An archive "repo/<name>" with its side file, and the item that fetches the side file.
    FileTaskItem addArchive(const QString &name, const QByteArray &content,
                            const QByteArray &checksum = QByteArray())
    {
        writeFile(QLatin1String("repo/") + name, content);
        writeFile(QLatin1String("repo/") + name + QLatin1String(".sha1"),
                  checksum.isNull() ? sha1Hex(content) : checksum);
        FileTaskItem item(path(QLatin1String("repo/") + name + QLatin1String(".sha1")),
                          path(QLatin1String("out/") + QFileInfo(name).fileName() + QLatin1String(".sha1")));
        item.insert(Tavlo::ComponentNameRole, QLatin1String("Component ") + name);
        return item;
    }

    static QStringList sourcesOf(const QSignalSpy &registerSpy)
    {
        QStringList sources;
        for (const QList<QVariant> &args : registerSpy)
            sources << args.at(0).value<FileTaskItem>().source();
        return sources;
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(path("out")));
        qunsetenv("TAVLO_DOWNLOAD_SIZE");
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
        qunsetenv("TAVLO_DOWNLOAD_SIZE");
    }

    void chunkSize_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QList<int>>("chunks");

        const QList<int> hundreds { 100, 100, 50 };
        QTest::newRow("unset") << QByteArray() << false << hundreds;
        QTest::newRow("empty") << QByteArray() << true << hundreds;
        QTest::newRow("zero") << QByteArray("0") << true << hundreds;
        QTest::newRow("negative") << QByteArray("-5") << true << hundreds;
        QTest::newRow("no number") << QByteArray("many") << true << hundreds;
        QTest::newRow("beyond int") << QByteArray("99999999999") << true << hundreds;
        QTest::newRow("two") << QByteArray("2") << true << QList<int>(125, 2);
        QTest::newRow("larger than the list") << QByteArray("1000") << true << QList<int>{ 250 };
    }

    void chunkSize()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(QList<int>, chunks);

        if (set)
            qputenv("TAVLO_DOWNLOAD_SIZE", value);
        LocalFileDownloader downloader;
        QList<FileTaskItem> items;
        for (int i = 0; i < 250; ++i)
            items << FileTaskItem(QString::number(i));
        downloader.addFileItem(FileTaskItem(QLatin1String("replaced")));
        downloader.addFileItems(items);
        QCOMPARE(downloader.fileItems().size(), 250);

        QList<int> seen;
        QStringList order;
        for (QList<FileTaskItem> chunk = downloader.fileItemsInChunks(); !chunk.isEmpty();
             chunk = downloader.fileItemsInChunks()) {
            seen << chunk.size();
            for (const FileTaskItem &item : qAsConst(chunk))
                order << item.source();
        }
        QCOMPARE(seen, chunks);
        QCOMPARE(order.size(), 250);
        for (int i = 0; i < 250; ++i)
            QCOMPARE(order.at(i), QString::number(i));
        QVERIFY(downloader.fileItems().isEmpty());

        downloader.addFileItem(FileTaskItem(QLatin1String("appended")));
        downloader.addFileItem(FileTaskItem(QLatin1String("appended too")));
        QCOMPARE(downloader.fileItems().size(), 2);
        downloader.resetFileItems();
        QVERIFY(downloader.fileItems().isEmpty());
    }

    void downloadsInChunksAndRegistersVerifiedFiles()
    {
        qputenv("TAVLO_DOWNLOAD_SIZE", "100");
        RecordingDownloader downloader;
        quint64 totalBytes = 0;
        QStringList archives;
        for (int i = 0; i < 250; ++i) {
            const QByteArray content = QByteArray::number(i).repeated(i + 1);
            totalBytes += quint64(content.size());
            downloader.addFileItem(addArchive(QString::fromLatin1("a%1.7z").arg(i), content));
            archives << path(QString::fromLatin1("repo/a%1.7z").arg(i));
        }
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        QSignalSpy fileSpy(&downloader, &FileDownloader::fileDownloaded);
        QSignalSpy retrySpy(&downloader, &FileDownloader::retryFileDownload);
        quint64 bytesAtSha1End = 1;
        connect(&downloader, &FileDownloader::sha1DownloadFinished, this, [&] {
            bytesAtSha1End = downloader.bytesReceived();
            QVERIFY(downloader.sha1Downloded());
            QVERIFY(!downloader.dataDownloded());
        });

        downloader.download(FileDownloader::Sha1);
        QVERIFY(registerSpy.isEmpty());
        QVERIFY(waitForEnd(downloader));

        QCOMPARE(abortedSpy.size(), 0);
        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(completedSpy.at(0).at(0).toString(), QLatin1String("file"));
        QVERIFY(downloader.dataDownloded());
        QCOMPARE(downloader.chunks.value(FileDownloader::Sha1), (QList<int>{ 100, 100, 50 }));
        QCOMPARE(downloader.chunks.value(FileDownloader::Archive), (QList<int>{ 100, 100, 50 }));
        QCOMPARE(sourcesOf(registerSpy), archives);
        QVERIFY(retrySpy.isEmpty());
        QCOMPARE(fileSpy.size(), 500);
        QCOMPARE(fileSpy.at(0).at(0).toString(), QLatin1String("a0.7z.sha1"));
        QCOMPARE(fileSpy.at(0).at(1).toString(), QLatin1String("Component a0.7z"));
        QCOMPARE(fileSpy.at(250).at(0).toString(), QLatin1String("a0.7z"));
        QCOMPARE(bytesAtSha1End, 0u);
        QCOMPARE(downloader.bytesReceived(), totalBytes);

        const FileTaskItem first = registerSpy.at(0).at(0).value<FileTaskItem>();
        QCOMPARE(first.value(Tavlo::TargetRole).toString(), path("out/a0.7z"));
        QCOMPARE(first.value(Tavlo::ChecksumRole).toByteArray(), sha1Hex("0"));
        QFile copied(path("out/a249.7z"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("249").repeated(250));

        // The pool thread may drop its share of the last task a moment later.
        QTRY_COMPARE(downloader.tasksAlive, 0);
    }

    void checksumFileWithLineEndNeverMatches()
    {
        RecordingDownloader downloader;
        const QByteArray content("payload");
        downloader.addFileItem(addArchive("good.7z", "fine"));
        downloader.addFileItem(addArchive("bad.7z", content, sha1Hex(content) + '\n'));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy retrySpy(&downloader, &FileDownloader::retryFileDownload);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);

        const QRegularExpression warning(QLatin1String("^Hash verification error while downloading .*bad\\.7z\\. "));
        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtWarningMsg, warning);
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));

        QCOMPARE(completedSpy.size(), 0);
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(0).value<Tavlo::JobError>(), Tavlo::TransferFailure);
        QCOMPARE(int(abortedSpy.at(0).at(0).value<Tavlo::JobError>()), 150278);
        QCOMPARE(abortedSpy.at(0).at(1).toString(), QLatin1String("Cannot verify Hash of archive \"bad.7z\" of component Component bad.7z."));
        QVERIFY(downloader.isDownloadAborted());
        QCOMPARE(retrySpy.size(), 2);
        QCOMPARE(retrySpy.at(0).at(0).toString(), QLatin1String("bad.7z"));
        QCOMPARE(downloader.chunks.value(FileDownloader::Archive), (QList<int>{ 2, 1, 1 }));
        QCOMPARE(sourcesOf(registerSpy), QStringList{ path("repo/good.7z") });
        // Three attempts: each one counted again.
        QCOMPARE(downloader.bytesReceived(), quint64(4 + 3 * content.size()));

        // Nothing starts after an abort.
        downloader.addFileItem(addArchive("later.7z", "later"));
        downloader.download(FileDownloader::Sha1);
        QCoreApplication::processEvents();
        QVERIFY(!downloader.doDownload(FileDownloader::Sha1));
        QCOMPARE(downloader.chunks.value(FileDownloader::Sha1), (QList<int>{ 2, 1, 1 }));
        QCOMPARE(downloader.fileItems().size(), 1);
    }

    void mismatchOnceThenMatch()
    {
        RecordingDownloader downloader;
        const QByteArray content("second time lucky");
        downloader.addFileItem(addArchive("a.7z", "a"));
        downloader.addFileItem(addArchive("flaky.7z", content, sha1Hex("something else")));
        downloader.addFileItem(addArchive("z.7z", "z"));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        QSignalSpy sha1Spy(&downloader, &FileDownloader::sha1DownloadFinished);
        QStringList retried;
        connect(&downloader, &FileDownloader::retryFileDownload, this, [&](const QString &name) {
            retried << name;
            writeFile("repo/flaky.7z.sha1", sha1Hex(content));
        });

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QLatin1String("^Hash verification error while downloading .*/repo/flaky\\.7z\\. This can be a "
                          "temporary error, retrying download\\.\n\nExpected: ")
            + QLatin1String(sha1Hex("something else")) + QLatin1String(" \nDownloaded: ")
            + QLatin1String(sha1Hex(content)) + QLatin1Char('$')));
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));

        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(retried, QStringList{ "flaky.7z" });
        QCOMPARE(sha1Spy.size(), 2);
        QCOMPARE(downloader.chunks.value(FileDownloader::Sha1), (QList<int>{ 3, 1 }));
        QCOMPARE(sourcesOf(registerSpy),
                 (QStringList{ path("repo/a.7z"), path("repo/z.7z"), path("repo/flaky.7z") }));
        QCOMPARE(downloader.bytesReceived(), quint64(2 + 2 * content.size()));
    }

    void everySha1OccurrenceIsRemoved()
    {
        RecordingDownloader downloader;
        writeFile("repo/v.d/a.7z", "archive");
        writeFile("repo/v.sha1.d/a.7z.sha1", sha1Hex("archive"));
        QVERIFY(QDir().mkpath(path("out.d")));
        downloader.addFileItem(FileTaskItem(path("repo/v.sha1.d/a.7z.sha1"), path("out.sha1.d/a.7z.sha1")));
        QVERIFY(QDir().mkpath(path("out.sha1.d")));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(sourcesOf(registerSpy), QStringList{ path("repo/v.d/a.7z") });
        QCOMPARE(registerSpy.at(0).at(0).value<FileTaskItem>().value(Tavlo::TargetRole).toString(),
                 path("out.d/a.7z"));
    }

    void checksumNameOnRetry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isSource");
        QTest::addColumn<QString>("expected");

        QTest::newRow("url") << "http://127.0.0.1/r/a.7z" << true << "http://127.0.0.1/r/a.7z.sha1";
        QTest::newRow("url with query") << "https://127.0.0.1/r/a.7z?token=x?y" << true
                                        << "https://127.0.0.1/r/a.7z.sha1?token=x?y";
        QTest::newRow("local path") << "/r/a?.7z" << true << "/r/a?.7z.sha1";
        QTest::newRow("target") << "/out/a?b.7z" << false << "/out/a?b.7z.sha1";
    }

    void checksumNameOnRetry()
    {
        QFETCH(QString, name);
        QFETCH(bool, isSource);
        QFETCH(QString, expected);
        QCOMPARE(FileDownloaderPrivate::checksumFileName(name, isSource), expected);
    }

    void taskFailures_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<std::function<void()>>("thrower");
        QTest::addColumn<QString>("message");

        const auto authentication = [](Tavlo::AuthenticationRequiredException::Type type) {
            return std::function<void()>([type] {
                throw Tavlo::AuthenticationRequiredException(type, QLatin1String("credentials wanted"));
            });
        };
        const std::function<void()> task = [] { throw Tavlo::TaskException(QLatin1String("task failed")); };
        const std::function<void()> foreign = [] { throw std::runtime_error("foreign"); };
        const QString unhandled = QString::fromLatin1(QUnhandledException().what());

        for (int pass : { int(FileDownloader::Sha1), int(FileDownloader::Archive) }) {
            const QByteArray name = pass == FileDownloader::Sha1 ? "checksum pass: " : "archive pass: ";
            QTest::newRow(name + "task exception") << pass << task << "task failed";
            QTest::newRow(name + "proxy without core")
                << pass << authentication(Tavlo::AuthenticationRequiredException::Proxy) << "credentials wanted";
            QTest::newRow(name + "server") << pass
                << authentication(Tavlo::AuthenticationRequiredException::Server) << "credentials wanted";
            QTest::newRow(name + "foreign exception") << pass << foreign << unhandled;
        }
    }

    void taskFailures()
    {
        QFETCH(int, pass);
        QFETCH(std::function<void()>, thrower);
        QFETCH(QString, message);

        RecordingDownloader downloader;
        downloader.thrower = thrower;
        downloader.failingPass = FileDownloader::DownloadType(pass);
        downloader.addFileItem(addArchive("a.7z", "a"));
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        if (pass == FileDownloader::Sha1 && message == QLatin1String("credentials wanted"))
            QTest::ignoreMessage(QtWarningMsg, "credentials wanted");

        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(0).value<Tavlo::JobError>(), Tavlo::TransferFailure);
        QCOMPARE(abortedSpy.at(0).at(1).toString(), message);
        QVERIFY(registerSpy.isEmpty());
        QVERIFY(!downloader.dataDownloded());
        QCOMPARE(downloader.sha1Downloded(), pass == FileDownloader::Archive);
        // The pool thread may drop its share of the last task a moment later.
        QTRY_COMPARE(downloader.tasksAlive, 0);
    }

    // The main thread reads an announced result while the task's thread fails
    // the run: the failure waits for the read, which yields the result.
    void failureWhileAResultIsRead()
    {
        RecordingDownloader downloader;
        downloader.addFileItem(addArchive("a.7z", "a"));
        QSemaphore reading;
        QSemaphore reported;
        downloader.failAfterResults = [&](QFutureInterface<FileTaskResult> &fi) {
            reading.acquire();
            Tavlo::ResultLock::reportException(fi, Tavlo::TaskException(QLatin1String("server gone")));
            reported.release();
        };
        Tavlo::ResultLock::Seams &seams = Tavlo::ResultLock::seams();
        const auto clear = qScopeGuard([&seams] { seams = {}; });
        bool forced = false;
        seams.beforeRead = [&] {
            if (std::exchange(forced, true))
                return;
            reading.release();
            // The failure is in, or waits for this read.
            reported.acquire();
        };
        seams.reportWaits = [&] { reported.release(); };
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);

        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QVERIFY(forced);
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(1).toString(), QLatin1String("server gone"));
        QCOMPARE(sourcesOf(registerSpy), QStringList { path("repo/a.7z") });
        QTRY_COMPARE(downloader.tasksAlive, 0);
    }

    void missingFilesAbort_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("side file") << "repo/a.7z.sha1";
        QTest::newRow("archive") << "repo/a.7z";
    }

    void missingFilesAbort()
    {
        QFETCH(QString, removed);
        LocalFileDownloader downloader;
        downloader.addFileItem(addArchive("a.7z", "a"));
        QVERIFY(QFile::remove(path(removed)));
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(1).toString(),
                 QString::fromLatin1("Cannot open file \"%1\" for reading: No such file or directory")
                     .arg(path(removed)));
    }

    void resetStopsTheRunningTask()
    {
        qputenv("TAVLO_DOWNLOAD_SIZE", "1");
        RecordingDownloader downloader;
        for (int i = 0; i < 3; ++i)
            downloader.addFileItem(addArchive(QString::fromLatin1("r%1.7z").arg(i), "r"));
        QVERIFY(downloader.doDownload(FileDownloader::Sha1));
        downloader.reset();
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        // The cancelled chunk yields nothing; the others go on as usual.
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(downloader.chunks.value(FileDownloader::Sha1).size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_FileDownloader)

#include "tst_filedownloader.moc"
