/*
 * Runs downloads for tests in two ways and turns the results or the exception into an Outcome.
 * runTaskToEnd() starts a task and polls its future, while DirectRun drives a Downloader with an
 * event loop of its own; both end in collect(). Small helpers make and compare test data.
 */
#include "downloadrun.h"

#include "metadownloadexception.h"
#include "taskexception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>
#include <QtCore/QTimer>

using namespace Tavlo;

Outcome collect(QFuture<FileTaskResult> future)
{
    Outcome outcome;
    try {
        // Rethrows an exception stored in the future, which the handlers below sort by kind.
        future.waitForFinished();
        outcome.results = future.results();
    } catch (const AuthenticationRequiredException &e) {
        outcome.kind = Outcome::Authentication;
        outcome.message = e.message();
        outcome.authType = e.type();
        outcome.proxy = e.proxy();
        outcome.item = e.taskItem();
    } catch (const TaskException &e) {
        outcome.kind = Outcome::Task;
        outcome.message = e.message();
    } catch (const MetaDownloadException &e) {
        outcome.kind = Outcome::Meta;
        outcome.message = e.message();
    } catch (...) {
        outcome.kind = Outcome::Other;
    }
    return outcome;
}

Outcome runTaskToEnd(DownloadFileTask &task)
{
    QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
    QDeadlineTimer deadline(15000);
    // Blocking on the future instead would leave signals queued to this thread undelivered.
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    if (!future.isFinished()) {
        future.cancel();
        future.waitForFinished();
        Outcome outcome;
        outcome.timedOut = true;
        return outcome;
    }
    // Delivers what was queued between the last round and the end of the task.
    QCoreApplication::processEvents();
    return collect(future);
}

DirectRun::DirectRun()
{
    QObject::connect(&downloader, &Downloader::finished, &loop, [this] {
        finished = true;
        loop.quit();
    });
}

void DirectRun::start(const QList<FileTaskItem> &items, bool inBytes)
{
    downloader.download(futureInterface, items, nullptr, inBytes);
}

Outcome DirectRun::wait(int timeoutMs)
{
    // The signal may have come before wait(); quitting a loop that is not running has no effect,
    // so exec() would then last until the timeout.
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // What the task's runner does once doTask returns.
    futureInterface.reportFinished();
    Outcome outcome = collect(futureInterface.future());
    outcome.timedOut = !finished;
    return outcome;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Fills whole 32-bit words: for size 10 that is two words, and the loop below adds bytes 8 and
    // 9.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    return data;
}

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

FileTaskItem itemFor(const QUrl &url, const QString &target)
{
    return FileTaskItem(url.toString(), target);
}
