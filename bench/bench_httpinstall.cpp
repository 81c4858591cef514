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
// content.tar).

#include "benchutils.h"
#include "httpcorpus.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <cstdio>
#include <cstdlib>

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
        || !Bench::writeRepository(site.repository(), components, bytesEach, &error, archiveName)) {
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

    const int runs = Bench::runsFromEnvironment(1);
    Bench::Pairs pairs;
    for (int i = 0; i < runs; ++i) {
        QDir(site.target()).removeRecursively();
        QDir(site.cache()).removeRecursively();
        QDir(work).removeRecursively();
        Bench::settleDisk();
        const Bench::Run ours = Bench::runProcess(wrapper + QStringList{ site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        const bool complete = QFile(site.target() + QStringLiteral("/data/%1/block.bin")
                                        .arg(packageName(components - 1))).size() == bytesEach;
        Bench::settleDisk();
        const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), script });
        Bench::Run checked = ours;
        checked.ok = ours.ok && complete;
        pairs.add(checked, peer);
    }
    QDir(work).removeRecursively();
    if (!pairs.ok)
        std::fprintf(stderr, "a run failed\n");
    Bench::print(QStringLiteral("install_components"), components, "components");
    Bench::print(QStringLiteral("install_archives"), double(bytesEach) * components / 1048576.0, "MiB");
    pairs.printTime(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));
    pairs.printCpu(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));
    pairs.printPeak(QStringLiteral("install"), QStringLiteral("curl_sha1sum_bsdtar"));
    return pairs.ok ? 0 : 1;
}
