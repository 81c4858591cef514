// Extracts a tar.xz and a zip of 200 MB of content (BENCH_STREAM_MB) through
// the elevated-rights server (a production server of this user, the built
// installer, fed block by block from this process), against bsdtar -xf run
// on the same file, alternately. Prints the medians in MB/s of content and
// the ratio server / bsdtar. Run it as root to compare with a root bsdtar.

#include "libarchivearchive.h"
#include "libarchivewrapper.h"
#include "remoteclient.h"

#include "benchutils.h"
#include "elevatedbench.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using Tavlo::LibArchiveArchive;
using Tavlo::LibArchiveWrapper;

namespace {

double bsdtarSeconds(const QString &archivePath, const QString &target)
{
    QDir().mkpath(target);
    const Bench::Run run = Bench::runProcess({ QStringLiteral("bsdtar"), QStringLiteral("-xf"),
                                               archivePath, QStringLiteral("-C"), target });
    return run.ok ? run.wallMs / 1e3 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!Bench::haveTools({ "bsdtar" }))
        return 1;
    const int megabytes = qEnvironmentVariableIntValue("BENCH_STREAM_MB") > 0
        ? qEnvironmentVariableIntValue("BENCH_STREAM_MB") : 200;
    const int runs = Bench::runsFromEnvironment(3);

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const QString work = temp.path();
    if (!Bench::startElevatedServer(work, QStringLiteral("bench-elevated-extract")))
        return 1;

    const qint64 contentBytes = Bench::makeTextTree(work + QStringLiteral("/src/content"),
                                         qint64(megabytes) * 1000 * 1000);
    if (contentBytes < 0)
        return 1;
    const double contentMB = double(contentBytes) / 1e6;
    Bench::print(QStringLiteral("content_size"), contentMB, "MB");

    bool allOk = true;
    for (const QString &kind : { QStringLiteral("tar.xz"), QStringLiteral("zip") }) {
        const QString archivePath = work + QStringLiteral("/content.") + kind;
        {
            LibArchiveArchive archive(archivePath);
            if (!archive.create({ work + QStringLiteral("/src/content") })) {
                std::fprintf(stderr, "%s\n", qPrintable(archive.errorString()));
                return 1;
            }
        }
        LibArchiveArchive counter(archivePath);
        if (!counter.open(QIODevice::ReadOnly))
            return 1;
        const quint64 count = counter.totalFiles();

        QList<double> server;
        QList<double> bsdtar;
        const QString target = work + QStringLiteral("/out");
        allOk = Bench::alternateRates(runs, contentMB, [&](bool serverPass) {
            return serverPass
                ? Bench::timedExtract<LibArchiveWrapper>(archivePath, target, count, "server")
                : bsdtarSeconds(archivePath, target);
        }, [&target] { QDir(target).removeRecursively(); }, &server, &bsdtar) && allOk;
        const QString name = QStringLiteral("elevated_extract_") + kind;
        const double serverRate = Bench::median(server);
        const double bsdtarRate = Bench::median(bsdtar);
        Bench::print(name + QStringLiteral("_server"), serverRate, "MB/s");
        Bench::print(name + QStringLiteral("_bsdtar"), bsdtarRate, "MB/s");
        // A time ratio: above 1 the server takes longer.
        Bench::print(name + QStringLiteral("_ratio"), serverRate > 0 ? bsdtarRate / serverRate : 0,
                     "x (server time / bsdtar time)");
        Bench::print(name + QStringLiteral("_runs"), double(runs), "pairs");
    }
    Bench::stopElevatedServer(work);
    return allOk ? 0 : 1;
}
