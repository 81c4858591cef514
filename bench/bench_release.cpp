// bench_release [packages]
// The self-contained release (static Qt and libraries, scripts/build-release;
// BENCH_STATIC names another) against this tree's installer, which links Qt
// and the libraries as shared libraries, in the same run:
//  - the size of each executable (the release's goal: under 45 MB);
//  - start-up: --version;
//  - list of an installation of every package of the repository (default
//    10,000 packages in trees of 100), each executable's own maintenance tool;
//  - search <one name> over nginx with a warm cache.
// BENCH_RUNS sets the number of alternating pairs (default 9): the static
// executable runs first in even pairs and second in odd ones.

#include "benchutils.h"
#include "metadatacorpus.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdio>

using namespace MetadataCorpus;

namespace {

// One executable under test: its installer for the served repository, the
// installation it made and its own cache.
struct Subject
{
    QString installer;
    QString root;
    QString cache;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_release [packages]\n");
        return 2;
    }
    const QString staticBuild = qEnvironmentVariableIsEmpty("BENCH_STATIC")
        ? QStringLiteral(TAVLO_STATIC_INSTALLER) : qEnvironmentVariable("BENCH_STATIC");
    const QString sharedBuild = Bench::installerExecutable(TAVLO_INSTALLER);
    if (!QFileInfo(staticBuild).isExecutable()) {
        std::fprintf(stderr, "%s is missing: run scripts/build-release (or set BENCH_STATIC)\n",
                     qPrintable(staticBuild));
        return 1;
    }
    if (!NginxFixture::isAvailable()) {
        std::fprintf(stderr, "nginx is needed\n");
        return 1;
    }
    Bench::unsetProxyVariables();

    const double mb = 1000.0 * 1000.0;
    Bench::print(QStringLiteral("static_size"), QFileInfo(staticBuild).size() / mb, "MB");
    Bench::print(QStringLiteral("static_size_goal"), 45, "MB");
    Bench::print(QStringLiteral("shared_size"), QFileInfo(sharedBuild).size() / mb,
                 "MB (without the shared libraries it loads)");

    SampleSite site;
    QString error;
    QByteArray head;
    QList<QByteArray> entries;
    QStringList names;
    const QString all = site.servedRoot() + QStringLiteral("/all");
    const QString path = QStringLiteral("/r%1").arg(count);
    if (!site.prepare(false) || !writeAll(all, count, &head, &entries, &error)
        || !writeSubset(all, site.servedRoot() + path, count, head, entries, &names)) {
        std::fprintf(stderr, "cannot write the repository: %s%s\n", qPrintable(site.errorString()),
                     qPrintable(error));
        return 1;
    }
    NginxFixture nginx;
    if (!nginx.start(site.servedRoot())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }
    const QString resource = site.servedRoot() + QStringLiteral("/../config/config.rcc");
    if (!site.makeInstaller(nginx.url(path))) {
        std::fprintf(stderr, "cannot make the installer: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    const QString work = site.target() + QStringLiteral("-work");
    const QString log = work + QStringLiteral("/log");
    QDir().mkpath(work);
    Subject subjects[2];
    const QString builds[2] = { staticBuild, sharedBuild };
    const char *const labels[2] = { "static", "shared" };
    for (int i = 0; i < 2; ++i) {
        Subject &subject = subjects[i];
        subject.installer = QStringLiteral("%1/installer-%2").arg(work, QLatin1String(labels[i]));
        subject.root = QStringLiteral("%1/root-%2").arg(work, QLatin1String(labels[i]));
        subject.cache = QStringLiteral("%1/cache-%2").arg(work, QLatin1String(labels[i]));
        if (!Bench::runProcess({ QStringLiteral(TAVLO_MAKE_INSTALLER), builds[i], subject.installer,
                                 resource }).ok) {
            std::fprintf(stderr, "cannot make the %s installer\n", labels[i]);
            return 1;
        }
        // Every package installed (they hold no archives): list then reads
        // an installation of that many components.
        const Bench::Run installed = runExpecting(
            QStringList{ subject.installer, QStringLiteral("install"), QStringLiteral("--root"), subject.root,
                         QStringLiteral("--cache-path"), subject.cache, QStringLiteral("--accept-licenses"),
                         QStringLiteral("--confirm-command") } + names,
            "", log);
        if (!installed.ok || !QFileInfo::exists(subject.root + QStringLiteral("/maintenancetool"))) {
            std::fprintf(stderr, "the %s installer did not install (log: %s)\n", labels[i], qPrintable(log));
            return 1;
        }
        Bench::print(QStringLiteral("%1_install_all").arg(QLatin1String(labels[i])), installed.wallMs, "ms");
    }

    const QString target = names.value(names.size() / 2);
    const auto version = [&](const Subject &subject) {
        return runExpecting({ subject.installer, QStringLiteral("--version") }, "", log);
    };
    const auto list = [&](const Subject &subject) {
        return runExpecting({ subject.root + QStringLiteral("/maintenancetool"), QStringLiteral("list") },
                            target.toUtf8(), log);
    };
    const auto search = [&](const Subject &subject) {
        return runExpecting({ subject.installer, QStringLiteral("search"), QStringLiteral("--type"),
                              QStringLiteral("package"), QStringLiteral("--cache-path"), subject.cache,
                              QLatin1Char('^') + target + QLatin1Char('$') },
                            target.toUtf8(), log);
    };
    const int runs = Bench::runsFromEnvironment(9);
    Bench::Pairs versions, lists, searches;
    const auto pair = [&](Bench::Pairs &pairs, const auto &command, int run) {
        const bool staticFirst = run % 2 == 0;
        const Bench::Run first = command(subjects[staticFirst ? 0 : 1]);
        const Bench::Run second = command(subjects[staticFirst ? 1 : 0]);
        pairs.add(staticFirst ? first : second, staticFirst ? second : first);
    };
    // One search each first, so that both caches are warm.
    search(subjects[0]);
    search(subjects[1]);
    for (int run = 0; run < runs; ++run) {
        pair(versions, version, run);
        pair(lists, list, run);
        pair(searches, search, run);
    }
    const QString prefix = QStringLiteral("n%1_").arg(count);
    Bench::print(prefix + QStringLiteral("packages"), names.size(), "packages");
    versions.printTime(QStringLiteral("version_static"), QStringLiteral("shared"));
    versions.printCpu(QStringLiteral("version_static"), QStringLiteral("shared"));
    versions.printPeak(QStringLiteral("version_static"), QStringLiteral("shared"));
    lists.printTime(prefix + QStringLiteral("list_static"), QStringLiteral("shared"));
    lists.printCpu(prefix + QStringLiteral("list_static"), QStringLiteral("shared"));
    searches.printTime(prefix + QStringLiteral("search_static"), QStringLiteral("shared"));
    searches.printCpu(prefix + QStringLiteral("search_static"), QStringLiteral("shared"));
    searches.printPeak(prefix + QStringLiteral("search_static"), QStringLiteral("shared"));
    if (!versions.ok || !lists.ok || !searches.ok) {
        std::fprintf(stderr, "a run failed (last log: %s)\n", qPrintable(log));
        return 1;
    }
    return 0;
}
