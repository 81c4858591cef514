// Downloads 200 files of 1 MiB and one of 512 MiB from nginx on loopback
// with the network download task (SHA-1 included), then with curl on the
// same URLs, and prints both times and their ratio.

#include "downloadfiletask.h"
#include "nginxfixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace Tavlo;

namespace {

bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        if (file.write(block.constData(), qMin<qint64>(left, block.size())) <= 0)
            return false;
    }
    return true;
}

// Seconds for the task to fetch every URL into the directory; -1 on failure.
double runTaskOn(const QList<QUrl> &urls, const QString &outDir)
{
    QList<FileTaskItem> items;
    for (const QUrl &url : urls)
        items.append(FileTaskItem(url.toString(), outDir + QLatin1Char('/') + url.fileName()));
    DownloadFileTask task(items);
    QElapsedTimer timer;
    timer.start();
    QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
    try {
        future.waitForFinished();
        if (future.resultCount() != urls.size())
            return -1;
    } catch (...) {
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

double runCurlOn(const QList<QUrl> &urls, const QString &outDir)
{
    QStringList arguments = { QStringLiteral("-sS"), QStringLiteral("--fail"),
                              QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                              QStringLiteral("6") };
    for (const QUrl &url : urls)
        arguments << QStringLiteral("-o") << outDir + QLatin1Char('/') + url.fileName() << url.toString();
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void report(const char *name, const QList<QUrl> &urls, qint64 bytes, const QString &base)
{
    QDir(base).mkpath(QStringLiteral("task"));
    QDir(base).mkpath(QStringLiteral("curl"));
    const double task = runTaskOn(urls, base + QStringLiteral("/task"));
    const double curl = runCurlOn(urls, base + QStringLiteral("/curl"));
    std::printf("%s_task: %.3f s\n", name, task);
    std::printf("%s_task_throughput: %.1f MiB/s\n", name, bytes / 1048576.0 / task);
    std::printf("%s_curl: %.3f s\n", name, curl);
    if (task > 0 && curl > 0)
        std::printf("%s_ratio_task_to_curl: %.2f x\n", name, task / curl);
    QDir(base + QStringLiteral("/task")).removeRecursively();
    QDir(base + QStringLiteral("/curl")).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!NginxFixture::isAvailable() || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "nginx and curl are needed\n");
        return 1;
    }
    QTemporaryDir root;
    QTemporaryDir out;
    const qint64 small = 1024 * 1024;
    const qint64 large = qint64(512) * 1024 * 1024;
    QList<QUrl> smallUrls;
    NginxFixture nginx;
    if (!nginx.start(root.path())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("small%1.bin").arg(i);
        if (!writeRandomFile(root.filePath(name), small))
            return 1;
        smallUrls.append(nginx.url(QLatin1Char('/') + name));
    }
    if (!writeRandomFile(root.filePath(QStringLiteral("large.bin")), large))
        return 1;

    report("files_200x1MiB", smallUrls, 200 * small, out.path());
    report("file_512MiB", { nginx.url(QStringLiteral("/large.bin")) }, large, out.path());
    return 0;
}
