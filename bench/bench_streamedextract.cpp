// Extracts a tar.xz and a zip of 200 MB of content (BENCH_STREAM_MB) twice
// per run, alternately: directly by the libarchive handler, and streamed
// through its extraction worker from a loopback client in the same process,
// block by block on request. Prints the medians in MB/s of content and the
// ratio streamed / direct.

#include "extractworker.h"
#include "libarchivearchive.h"
#include "loopbackarchiveclient.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using Tavlo::ExtractWorker;
using Tavlo::LibArchiveArchive;

namespace {

// Returns seconds, or -1 on failure, the convention of Bench::timedExtract, so that alternateRates
// can take either result and count anything not above zero as a failed pass.
double streamedSeconds(const QString &archivePath, const QString &target, quint64 count)
{
    LibArchiveArchive handler(archivePath);
    LoopbackArchiveClient client(archivePath);
    if (!client.open())
        return -1;
    // The client has opened the archive before the clock starts, just as timedExtract opens its
    // handler before timing.
    client.attach(&handler);
    QEventLoop loop;
    // The extraction ends with a signal, not with the return of workerExtract, so the event loop
    // has to run until then. A quit() that comes before exec() has no effect, so the connection
    // alone does not end the wait.
    QObject::connect(&handler, &LibArchiveArchive::workerFinished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    handler.workerExtract(target, count);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const bool ok = handler.workerStatus() == ExtractWorker::Success;
    if (!ok)
        std::fprintf(stderr, "streamed: %s\n", qPrintable(handler.errorString()));
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Unset, non-numeric, zero and negative values all fall back to 200.
    const int megabytes = qEnvironmentVariableIntValue("BENCH_STREAM_MB") > 0
        ? qEnvironmentVariableIntValue("BENCH_STREAM_MB") : 200;
    const int runs = Bench::runsFromEnvironment(3);

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const QString work = temp.path();
    // Megabytes are decimal here while the files are 4 MiB each: 200 MB gives 47 full files and a
    // last one of 2,867,712 bytes.
    const qint64 contentBytes = Bench::makeTextTree(work + QStringLiteral("/src/content"),
                                         qint64(megabytes) * 1000 * 1000);
    if (contentBytes < 0)
        return 1;
    const double contentMB = double(contentBytes) / 1e6;
    Bench::print(QStringLiteral("content_size"), contentMB, "MB");

    bool allOk = true;
    for (const QString &kind : { QStringLiteral("tar.xz"), QStringLiteral("zip") }) {
        // The handler is told the kind of archive through this suffix alone.
        const QString archivePath = work + QStringLiteral("/content.") + kind;
        {
            // The inner scope destroys the writing handler before the size is read and the archive
            // is opened again.
            LibArchiveArchive archive(archivePath);
            if (!archive.create({ work + QStringLiteral("/src/content") })) {
                std::fprintf(stderr, "%s\n", qPrintable(archive.errorString()));
                return 1;
            }
        }
        Bench::print(kind + QStringLiteral("_archive_size"),
                     double(QFileInfo(archivePath).size()) / 1e6, "MB");
        LibArchiveArchive counter(archivePath);
        if (!counter.open(QIODevice::ReadOnly))
            return 1;
        // Counted once, outside the timed passes, and handed to both ways of extracting.
        const quint64 count = counter.totalFiles();

        QList<double> direct;
        QList<double> streamed;
        const QString target = work + QStringLiteral("/out");
        // alternateRates calls the lambda with true for the list passed first, hence streamed
        // before direct. Run 0 starts with the direct pass, run 1 with the streamed one. The call
        // stands left of && so that a failure with tar.xz is remembered but does not skip the zip.
        allOk = Bench::alternateRates(runs, contentMB, [&](bool streamedPass) {
            return streamedPass
                ? streamedSeconds(archivePath, target, count)
                : Bench::timedExtract<LibArchiveArchive>(archivePath, target, count, "direct");
        }, [&target] { QDir(target).removeRecursively(); }, &streamed, &direct) && allOk;
        const QString name = QStringLiteral("extract_") + kind;
        // A failed pass adds no rate, and the median of an empty list is 0, which the ratio below
        // guards against.
        const double directRate = Bench::median(direct);
        const double streamedRate = Bench::median(streamed);
        Bench::print(name + QStringLiteral("_direct"), directRate, "MB/s");
        Bench::print(name + QStringLiteral("_streamed"), streamedRate, "MB/s");
        Bench::print(name + QStringLiteral("_ratio"), directRate > 0 ? streamedRate / directRate : 0,
                     "x (streamed / direct)");
        Bench::print(name + QStringLiteral("_runs"), double(runs), "pairs");
    }
    return allOk ? 0 : 1;
}
