// bench_httpinstall [MiB] [components]
// A headless installation of many components (default 500 holding 2048 MiB
// of archives in all) from nginx on loopback, in a fresh process, against a
// script that does the same work on the same bytes: curl fetches the .sha1
// files, then the archives (6 transfers at a time, the network layer's limit
// per host), sha1sum checks them and bsdtar extracts them on every core.
// Prints both wall times and their ratio (ours / script). BENCH_RUNS sets the
// number of alternating pairs (default 1).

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
    const qint64 bytesEach = (qint64(totalMiB) * 1024 * 1024 / components) & ~qint64(3);
    if (!site.prepare(false) || !Bench::writeRepository(site.repository(), components, bytesEach, &error)) {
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
    const QString sha1Config = site.cache() + QStringLiteral("-sha1.curl");
    const QString archiveConfig = site.cache() + QStringLiteral("-archives.curl");
    if (!Bench::writeCurlConfig(sha1Config, base, components, QStringLiteral(".sha1"))
        || !Bench::writeCurlConfig(archiveConfig, base, components, QString())) {
        std::fprintf(stderr, "cannot write curl's configuration\n");
        return 1;
    }
    const QString curl = QStringLiteral("curl -sS --no-progress-meter --fail --parallel --parallel-max 6 -K '%1'");
    const QString script = QStringLiteral(
        "set -e; mkdir -p '%1' '%2'; cd '%1'; %3; %4; "
        "awk '{ print $1 \"  \" substr(FILENAME, 1, length(FILENAME) - 5) }' *.sha1 > manifest; "
        "sha1sum --quiet -c manifest; "
        "ls *.tar | xargs -P %5 -n 1 bsdtar -C '%2' -xf")
        .arg(downloads, extracted, curl.arg(sha1Config), curl.arg(archiveConfig))
        .arg(QThread::idealThreadCount());

    const int runs = Bench::runsFromEnvironment(1);
    Bench::Pairs pairs;
    for (int i = 0; i < runs; ++i) {
        QDir(site.target()).removeRecursively();
        QDir(site.cache()).removeRecursively();
        QDir(work).removeRecursively();
        const Bench::Run ours = Bench::runProcess({ site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        const bool complete = QFile(site.target() + QStringLiteral("/data/%1/block.bin")
                                        .arg(packageName(components - 1))).size() == bytesEach;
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
