#ifndef TAVLO_DOWNLOADRUN_H
#define TAVLO_DOWNLOADRUN_H

#include "authenticationrequiredexception.h"
#include "downloadfiletask.h"
#include "downloadfiletask_p.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFuture>

// Test helpers for the network download task: run it to its end and read
// what it left behind.

// What a run left behind: its results or the exception it ended with.
struct Outcome
{
    QList<Tavlo::FileTaskResult> results;
    enum Kind { None, Task, Authentication, Meta, Other } kind = None;
    QString message;
    Tavlo::AuthenticationRequiredException::Type authType =
        Tavlo::AuthenticationRequiredException::Proxy;
    QNetworkProxy proxy;
    Tavlo::FileTaskItem item;
    bool timedOut = false;
};

Outcome collect(QFuture<Tavlo::FileTaskResult> future);

// Runs the task on the pool while this thread keeps taking queued signals;
// gives up after 15 seconds.
Outcome runTaskToEnd(Tavlo::DownloadFileTask &task);

// Drives a downloader on this thread, for the cases that need its deadline
// or its reachability slot.
struct DirectRun
{
    DirectRun();
    void start(const QList<Tavlo::FileTaskItem> &items, bool inBytes = false);
    Outcome wait(int timeoutMs = 15000);

    QFutureInterface<Tavlo::FileTaskResult> futureInterface;
    Tavlo::Downloader downloader;
    QEventLoop loop;
    bool finished = false;
};

QByteArray randomBytes(qsizetype size);
QByteArray sha1(const QByteArray &data);
QByteArray readFile(const QString &path);
Tavlo::FileTaskItem itemFor(const QUrl &url, const QString &target);

#endif // TAVLO_DOWNLOADRUN_H
