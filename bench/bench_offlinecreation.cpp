// bench_offlinecreation [MiB] [components]
// An online installer writes an offline installer of bench_httpinstall's
// corpus (default 500 components holding 2048 MiB of archives) from nginx on
// loopback, against curl fetching the same archives (6 transfers at a time)
// and cat joining them into one file. Then the offline installer installs
// everything, against the online installer installing the same packages
// from nginx. Prints the wall times and their ratios (ours / peer), medians
// of BENCH_RUNS alternating pairs (default 1).

#include "benchutils.h"
#include "httpcorpus.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>

// Sets up the site, the server and the online installer in the order in which each needs the one
// before. Each round then runs four timed processes: offline creation, its curl and cat peer, the
// install from the new offline file and the install from nginx. Bad arguments return 2; a lacking
// tool, a failed setup or a failed run returns 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int totalMiB = arguments.size() > 1 ? arguments.at(1).toInt() : 2048;
    const int components = arguments.size() > 2 ? arguments.at(2).toInt() : 500;
    // toInt() gives 0 for text that is not a number, so a mistyped argument ends here too, before
    // the division by components below.
    if (totalMiB <= 0 || components <= 0) {
        std::fprintf(stderr, "usage: bench_offlinecreation [MiB] [components]\n");
        return 2;
    }
    if (!Bench::haveTools({ "curl", "cat" }))
        return 1;
    if (!NginxFixture::isAvailable()) {
        std::fprintf(stderr, "nginx is needed\n");
        return 1;
    }
    // The processes started below inherit this environment, so the change has to come before them;
    // a proxy would otherwise stand between them and the loopback server.
    Bench::unsetProxyVariables();

    SampleSite site;
    QString error;
    // The cast comes first so that the product is formed in 64 bits; 2048 MiB does not fit an int.
    // The mask rounds down to a multiple of four: 2147483648 / 500 gives 4294967, which becomes
    // 4294964. The size and completeness checks below use this rounded figure.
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
    // The address is known once nginx runs, and the installer is made with it, so the server has
    // to start before makeInstaller().
    const QString base = nginx.url(QStringLiteral("/repository")).toString();
    if (!site.makeInstaller(QUrl(base))) {
        std::fprintf(stderr, "%s\n", qPrintable(site.errorString()));
        return 1;
    }

    QStringList names;
    for (int i = 0; i < components; ++i)
        names.append(Bench::packageName(i));
    const QString out = site.target() + QStringLiteral("-offline");
    const QString offline = out + QStringLiteral("/offline");
    const QString offlineTarget = site.target() + QStringLiteral("-from-offline");
    const QString work = site.target() + QStringLiteral("-peer");
    // A sibling of the cache directory and not a file inside it, because every round deletes the
    // cache while this configuration is written once for all rounds.
    const QString archiveConfig = site.cache() + QStringLiteral("-archives.curl");
    if (!Bench::writeCurlConfig(archiveConfig, base, components, QString())) {
        std::fprintf(stderr, "cannot write curl's configuration\n");
        return 1;
    }
    // With set -e a failed curl ends the script before cat, and --fail turns an HTTP error status
    // into such a failure, so an error page cannot pass for an archive. The result is called
    // joined, without .tar, which keeps it out of cat's own input pattern.
    const QString script = QStringLiteral(
        "set -e; mkdir -p '%1'; cd '%1'; "
        "curl -sS --no-progress-meter --fail --parallel --parallel-max 6 -K '%2'; "
        "cat *.tar > joined")
        .arg(work, archiveConfig);
    const QStringList answers { QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") };
    // Looks at the file of the highest-numbered component and compares its size, not its content.
    // QFile::size() is 0 for a missing file, so an install that stopped early is reported as
    // incomplete.
    const auto lastBlockComplete = [&](const QString &root) {
        return QFile(root + QStringLiteral("/data/%1/block.bin").arg(Bench::packageName(components - 1)))
                   .size() == bytesEach;
    };

    const int runs = Bench::runsFromEnvironment(1);
    Bench::Pairs creation;
    Bench::Pairs installation;
    for (int i = 0; i < runs; ++i) {
        // Leftovers of an earlier round or an aborted run would spare the next one work. Emptying
        // the cache here makes create-offline start without archives from a previous round.
        for (const QString &directory : { out, work, offlineTarget, site.target(), site.cache() })
            QDir(directory).removeRecursively();

        const Bench::Run ours = Bench::runProcess(QStringList { site.installer(),
            QStringLiteral("create-offline") } + names + QStringList { QStringLiteral("--root"), out,
            QStringLiteral("--offline-installer-name"), offline, QStringLiteral("--cache-path"),
            site.cache() } + answers);
        Bench::Run created = ours;
        // A zero exit code is not enough: the file must also be larger than all payloads together,
        // 500 * 4294964 = 2147482000 bytes by default. An installer written without some of its
        // archives therefore counts as failed.
        created.ok = ours.ok && QFileInfo(offline).size() > qint64(components) * bytesEach;
        const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), script });
        creation.add(created, peer);

        // Runs the file that create-offline has just written, so it must follow that step. It gets
        // a cache path of its own, apart from the one create-offline was given.
        const Bench::Run fromFile = Bench::runProcess(QStringList { offline, QStringLiteral("install"),
            QStringLiteral("--root"), offlineTarget, QStringLiteral("--cache-path"),
            site.cache() + QStringLiteral("-offline") } + answers);
        Bench::Run installedFromFile = fromFile;
        installedFromFile.ok = fromFile.ok && lastBlockComplete(offlineTarget);
        // create-offline was given this same cache path. Without the removal the online install
        // could find archives there and skip the downloads that it is meant to be timed with.
        QDir(site.cache()).removeRecursively();
        const Bench::Run fromNetwork = Bench::runProcess(QStringList { site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache() }
            + answers);
        Bench::Run installedFromNetwork = fromNetwork;
        installedFromNetwork.ok = fromNetwork.ok && lastBlockComplete(site.target());
        installation.add(installedFromFile, installedFromNetwork);
        // This cache is not in the list cleared at the top of the loop, so it is removed here to
        // give the next round's offline install an empty one.
        QDir(site.cache() + QStringLiteral("-offline")).removeRecursively();
    }
    for (const QString &directory : { out, work, offlineTarget, site.target() })
        QDir(directory).removeRecursively();
    if (!creation.ok || !installation.ok)
        std::fprintf(stderr, "a run failed\n");
    Bench::print(QStringLiteral("offline_components"), components, "components");
    // Computed from the rounded size, so the default run reports slightly under the 2048 MiB asked
    // for: 2147482000 bytes are about 2047.998 MiB.
    Bench::print(QStringLiteral("offline_archives"), double(bytesEach) * components / 1048576.0, "MiB");
    creation.printTime(QStringLiteral("create_offline"), QStringLiteral("curl_cat"));
    creation.printCpu(QStringLiteral("create_offline"), QStringLiteral("curl_cat"));
    installation.printTime(QStringLiteral("install_offline"), QStringLiteral("install_online"));
    installation.printCpu(QStringLiteral("install_offline"), QStringLiteral("install_online"));
    return creation.ok && installation.ok ? 0 : 1;
}
