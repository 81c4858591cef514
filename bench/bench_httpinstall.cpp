// bench_httpinstall [MiB] [components]
// A headless installation of many components (default 500 holding 2048 MiB
// of archives in all) from nginx on loopback, in a fresh process, against a
// script that does the same work on the same bytes: eight jobs at a time
// (xargs -P 8), each fetching one archive and its .sha1 with curl, checking
// it with sha1sum and extracting it with bsdtar. Prints wall times, CPU
// times and peak resident sizes and their ratios (ours / script).
// Each side starts with nothing of the other's left to write back.
// BENCH_RUNS sets the number of alternating pairs (default 1),
// BENCH_ARCHIVE the archive name (its suffix picks the format, default
// content.tar), BENCH_FILES the small files each component has besides
// (default 0).
// After each of our runs, the installer alone inside control groups limited
// to each of BENCH_LIMIT_MIB (default "192,128") on the same cores; then the
// same without a limit and with each limit on every core of the machine:
// the times (medians) against the run without a limit, the peaks, how many
// archives the installer decoded at once (from its log), the memory their
// headers declare for that many decoders and how many runs the kernel
// stopped for want of memory.

#include "benchutils.h"
#include "decodermemory.h"
#include "httpcorpus.h"
#include "memorycgroup.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sched.h>

namespace {

// Lets this process and what it starts run on every online core, whatever
// it was pinned to.
void useEveryCore()
{
    cpu_set_t all;
    CPU_ZERO(&all);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores && i < CPU_SETSIZE; ++i)
        CPU_SET(int(i), &all);
    sched_setaffinity(0, sizeof all, &all);
}

// The count the installer logged, -1 when it logged none.
int decodersOf(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("Archives decoded at once: (\\d+)"));
    int count = -1;
    for (const QRegularExpressionMatch &match : line.globalMatch(QString::fromUtf8(file.readAll())))
        count = match.captured(1).toInt();
    return count;
}

} // namespace

using Bench::packageName;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int totalMiB = arguments.size() > 1 ? arguments.at(1).toInt() : 2048;
    const int components = arguments.size() > 2 ? arguments.at(2).toInt() : 500;
    if (totalMiB <= 0 || components <= 0) {
        std::fprintf(stderr, "usage: bench_httpinstall [MiB] [components]\n");
        return 2;
    }
    if (!Bench::haveTools({ "curl", "sha1sum", "bsdtar", "awk", "xargs" }))
        return 1;
    if (!NginxFixture::isAvailable()) {
        std::fprintf(stderr, "nginx is needed\n");
        return 1;
    }
    Bench::unsetProxyVariables();

    SampleSite site;
    QString error;
    const QString archiveName = qEnvironmentVariableIsSet("BENCH_ARCHIVE")
        ? qEnvironmentVariable("BENCH_ARCHIVE") : QStringLiteral("content.tar");
    const int peerJobs = 8;
    const qint64 bytesEach = (qint64(totalMiB) * 1024 * 1024 / components) & ~qint64(3);
    if (!site.prepare(false)
        || !Bench::writeRepository(site.repository(), components, bytesEach, &error, archiveName,
                                   qEnvironmentVariableIntValue("BENCH_FILES"))) {
        std::fprintf(stderr, "cannot write the repository: %s%s\n", qPrintable(site.errorString()),
                     qPrintable(error));
        return 1;
    }
    NginxFixture nginx;
    if (!nginx.start(site.servedRoot())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }
    const QString base = nginx.url(QStringLiteral("/repository")).toString();
    if (!site.makeInstaller(QUrl(base))) {
        std::fprintf(stderr, "%s\n", qPrintable(site.errorString()));
        return 1;
    }

    const QString work = site.target() + QStringLiteral("-peer");
    const QString downloads = work + QStringLiteral("/downloads");
    const QString extracted = work + QStringLiteral("/target");
    const QString names = site.cache() + QStringLiteral("-names");
    {
        QFile list(names);
        if (!list.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the list of components\n");
            return 1;
        }
        for (int i = 0; i < components; ++i)
            list.write(packageName(i).toUtf8() + '\n');
    }
    // Each job fetches one archive and its checksum, checks it and extracts
    // it, so later downloads go on while earlier archives are extracted.
    const QString job = QStringLiteral(
        "f=\"$0/$2-$3\"; "
        "curl -sS --no-progress-meter --fail -o \"$f.sha1\" \"$1/$2/1.0.0$3.sha1\" && "
        "curl -sS --no-progress-meter --fail -o \"$f\" \"$1/$2/1.0.0$3\" && "
        "echo \"$(cat \"$f.sha1\")  $f\" | sha1sum --quiet -c - && "
        "bsdtar -C \"$4\" -xf \"$f\"");
    const QString script = QStringLiteral(
        "set -e; mkdir -p '%1' '%2'; "
        "xargs -P %3 -I NAME sh -c '%4' '%1' '%5' NAME '%6' '%2' < '%7'")
        .arg(downloads, extracted).arg(peerJobs).arg(job, base, archiveName, names);
    // BENCH_WRAP runs our side under a profiler, for example
    // "heaptrack -o /tmp/install.heaptrack".
    const QStringList wrapper = qEnvironmentVariable("BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);

    const QStringList install = { site.installer(), QStringLiteral("install"),
        QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
        QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") };
    // One installation from nothing; ok only when every file is in.
    const auto installOnce = [&](const QStringList &prefix) {
        QDir(site.target()).removeRecursively();
        QDir(site.cache()).removeRecursively();
        Bench::settleDisk();
        Bench::Run run = Bench::runProcess(prefix + install);
        run.ok = run.ok && QFile(site.target() + QStringLiteral("/data/%1/block.bin")
                                     .arg(packageName(components - 1))).size() == bytesEach;
        return run;
    };

    const QString log = site.target() + QStringLiteral("/InstallationLog.txt");
    QList<int> limits;
    for (const QString &limit : qEnvironmentVariable("BENCH_LIMIT_MIB", QStringLiteral("192,128"))
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (limit.toInt() > 0)
            limits.append(limit.toInt());
    }
    // The runs of one limit (0: none) on one set of cores.
    struct Variant
    {
        QList<double> wall;
        double peak = 0;
        double groupPeak = 0;
        int decoders = -1;
        int killed = 0;
        bool whole = true;
    };
    using Variants = std::map<int, Variant>;
    const auto add = [&](Variant *variant, const Bench::Run &run) {
        variant->wall.append(run.wallMs);
        variant->peak = std::max(variant->peak, run.peakMiB);
        variant->decoders = decodersOf(log);
        variant->whole = variant->whole && run.ok;
    };
    // In a group of its own, so that its peak and kills are its own.
    const auto runLimited = [&](Variant *variant, int limitMiB) {
        TestSupport::MemoryCgroup group(quint64(limitMiB) * 1048576);
        if (!group.isValid()) {
            std::fprintf(stderr, "no run with a memory limit: %s\n", qPrintable(group.errorString()));
            variant->whole = false;
            return;
        }
        QFile::remove(log);
        add(variant, installOnce(group.wrap(wrapper)));
        variant->groupPeak = std::max(variant->groupPeak, group.peakMiB());
        variant->killed += std::max(0, group.oomKills());
    };

    // Each limit's run follows the run without one, on the pinned cores
    // with the peer's, then on every core.
    const int runs = Bench::runsFromEnvironment(1);
    Bench::Pairs pairs;
    Variants pinned;
    for (int i = 0; i < runs; ++i) {
        QDir(work).removeRecursively();
        QFile::remove(log);
        const Bench::Run ours = installOnce(wrapper);
        add(&pinned[0], ours);
        Bench::settleDisk();
        const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), script });
        pairs.add(ours, peer);
        for (int limitMiB : std::as_const(limits))
            runLimited(&pinned[limitMiB], limitMiB);
    }
    QDir(work).removeRecursively();
    cpu_set_t affinity;
    CPU_ZERO(&affinity);
    const int pinnedCores = sched_getaffinity(0, sizeof affinity, &affinity) == 0 ? CPU_COUNT(&affinity)
                                                                                 : -1;
    useEveryCore();
    Variants wide;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(log);
        add(&wide[0], installOnce(wrapper));
        for (int limitMiB : std::as_const(limits))
            runLimited(&wide[limitMiB], limitMiB);
    }

    if (!pairs.ok)
        std::fprintf(stderr, "a run failed\n");
    Bench::print(QStringLiteral("install_components"), components, "components");
    Bench::print(QStringLiteral("install_archives"), double(bytesEach) * components / 1048576.0, "MiB");
    pairs.printTime(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));
    pairs.printCpu(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));
    pairs.printPeak(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));

    const quint64 perDecoder = Tavlo::DecoderMemory::of(site.repository()
        + QStringLiteral("/%1/1.0.0%2").arg(packageName(0), archiveName));
    bool whole = true;
    const auto printVariants = [&](const QString &prefix, int cores, const Variants &variants) {
        Bench::print(prefix + QStringLiteral("_cores"), cores, "cores");
        const double unlimited = Bench::median(variants.at(0).wall);
        for (const auto &[limitMiB, variant] : variants) {
            const QString name = limitMiB == 0 ? prefix + QStringLiteral("_nolimit")
                                               : prefix + QStringLiteral("_limit%1").arg(limitMiB);
            whole = whole && variant.whole;
            if (!variant.whole)
                std::fprintf(stderr, "a run of %s failed\n", qPrintable(name));
            const double wall = Bench::median(variant.wall);
            Bench::print(name + QStringLiteral("_ours"), wall, "ms");
            Bench::print(name + QStringLiteral("_ratio"), unlimited > 0 ? wall / unlimited : 0,
                         "x (to no limit)");
            Bench::print(name + QStringLiteral("_peak_ours"), variant.peak, "MiB");
            if (limitMiB > 0)
                Bench::print(name + QStringLiteral("_group_peak"), variant.groupPeak, "MiB");
            Bench::print(name + QStringLiteral("_decoders"), variant.decoders, "archives at once");
            // What those decoders declare together.
            Bench::print(name + QStringLiteral("_decoders_memory"),
                         double(perDecoder) * std::max(0, variant.decoders) / 1048576.0, "MiB");
            if (limitMiB > 0)
                Bench::print(name + QStringLiteral("_killed"), variant.killed, "runs the kernel stopped");
            Bench::print(name + QStringLiteral("_whole"), variant.whole ? 1 : 0, "(1: every file in)");
        }
    };
    printVariants(QStringLiteral("install_pinned"), pinnedCores, pinned);
    printVariants(QStringLiteral("install_allcores"), QThread::idealThreadCount(), wide);
    return pairs.ok && whole ? 0 : 1;
}
