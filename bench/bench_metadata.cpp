// bench_metadata [packages ...]
// Large repositories over http from nginx on loopback, for each package
// count given (default 1000 5000 10000), each in fresh processes:
//  - metadata fetch with an empty cache (a search that matches nothing)
//    against curl --parallel of Updates.xml and every meta archive plus
//    bsdtar extracting each archive into a folder (200 archives to one
//    bsdtar, on every core: a process per tiny archive would cost the peer
//    more than the whole fetch);
//  - the same with a warm cache against curl of Updates.xml and xmllint
//    reading it;
//  - install <one name> up to its first question, cold and warm, against
//    xmllint reading the same Updates.xml;
//  - search <one name> against grep of Updates.xml, and xmllint as the
//    parse floor.
// Packages are grouped in trees of 100 under a parent, every tenth depends
// on the one before it, each has a meta archive with its licence and every
// tenth a script.
// BENCH_RUNS sets the number of alternating pairs (default 1). BENCH_BASELINE
// names another build of the installer: its warm first question and search
// then alternate with ours in the same runs (a before and after).

#include "benchutils.h"
#include "metadatacorpus.h"
#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <cstdio>
#include <cstdlib>

using namespace MetadataCorpus;

// Writes one repository of the largest size, then for each count derives a subset, serves it,
// builds an installer for its address and times the pairs. Trouble in the preparation ends the
// program at once, while a failed run only marks the result and lets the remaining counts go on.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        // Text that is no number converts to 0, so "abc", "0" and "-5" all end in the usage
        // message.
        const int count = QString::fromLocal8Bit(argv[i]).toInt();
        if (count <= 0) {
            std::fprintf(stderr, "usage: bench_metadata [packages ...]\n");
            return 2;
        }
        counts.append(count);
    }
    if (counts.isEmpty())
        counts = { 1000, 5000, 10000 };
    if (!Bench::haveTools({ "curl", "bsdtar", "xmllint", "grep", "xargs" }))
        return 1;
    if (!NginxFixture::isAvailable()) {
        std::fprintf(stderr, "nginx is needed\n");
        return 1;
    }
    // Done before any child is started, since children inherit the environment and a proxy would
    // otherwise stand between them and the loopback server.
    Bench::unsetProxyVariables();

    SampleSite site;
    QString error;
    QByteArray head;
    QList<QByteArray> entries;
    const QString all = site.servedRoot() + QStringLiteral("/all");
    const double generationStart = Bench::nowMs();
    // Written once for the largest count; head and entries are kept in memory for writeSubset to
    // build the smaller repositories from. The list of counts cannot be empty here, so the maximum
    // exists.
    if (!site.prepare(false)
        || !writeAll(all, *std::max_element(counts.cbegin(), counts.cend()), &head, &entries, &error)) {
        std::fprintf(stderr, "cannot write the repository: %s%s\n", qPrintable(site.errorString()),
                     qPrintable(error));
        return 1;
    }
    Bench::print(QStringLiteral("metadata_generation"), Bench::nowMs() - generationStart, "ms");
    NginxFixture nginx;
    // Serves the whole root, so the subsets written below it later need no restart.
    if (!nginx.start(site.servedRoot())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }

    const int runs = Bench::runsFromEnvironment(1);
    const QString work = site.target() + QStringLiteral("-work");
    const QString threads = QString::number(QThread::idealThreadCount());
    bool ok = true;
    for (const int count : std::as_const(counts)) {
        const QString path = QStringLiteral("/r%1").arg(count);
        QStringList names;
        // Also fills names with the packages of this subset, which the curl configuration, the
        // choice of target and the check of the extracted folders rely on.
        if (!writeSubset(all, site.servedRoot() + path, count, head, entries, &names)) {
            std::fprintf(stderr, "cannot write the repository of %d packages\n", count);
            return 1;
        }
        const QString base = nginx.url(path).toString();
        const QString installer = QStringLiteral("%1/installer-%2").arg(site.servedRoot()).arg(count);
        // The site's configuration resource is made again for another build.
        const QString resource = site.servedRoot() + QStringLiteral("/../config/config.rcc");
        // The order matters: the site first makes its configuration for this count's address, and
        // only then is the resource put into the installer build to be measured. The baseline
        // below gets the same resource, so both builds ask the same repository.
        if (!site.makeInstaller(QUrl(base))
            || !Bench::runProcess({ QStringLiteral(TAVLO_MAKE_INSTALLER),
                                    Bench::installerExecutable(TAVLO_INSTALLER), installer, resource }).ok) {
            std::fprintf(stderr, "cannot make the installer: %s\n", qPrintable(site.errorString()));
            return 1;
        }
        const QString baselineBuild = qEnvironmentVariable("BENCH_BASELINE");
        const QString baseline = installer + QStringLiteral("-baseline");
        if (!baselineBuild.isEmpty()
            && !Bench::runProcess({ QStringLiteral(TAVLO_MAKE_INSTALLER), baselineBuild, baseline,
                                    resource }).ok) {
            std::fprintf(stderr, "cannot make the baseline installer\n");
            return 1;
        }
        // The path on disk, not the address: xmllint and grep read the file directly and their
        // times hold no transfer.
        const QString updates = site.servedRoot() + path + QStringLiteral("/Updates.xml");
        const QString curlConfig = work + QStringLiteral("-%1.curl").arg(count);
        QDir().mkpath(work);
        // A configuration file rather than arguments, as 10,000 addresses could exceed the limit
        // of a command line. The archives all have the same file name on the server, so each is
        // saved under its package name.
        QByteArray config = "url = \"" + base.toUtf8() + "/Updates.xml\"\noutput = \"Updates.xml\"\n";
        for (const QString &name : std::as_const(names)) {
            config += QStringLiteral("url = \"%1/%2/1.0.0meta.7z\"\noutput = \"%2-meta.7z\"\n")
                          .arg(base, name).toUtf8();
        }
        if (!writeText(curlConfig, config)) {
            std::fprintf(stderr, "cannot write curl's configuration\n");
            return 1;
        }
        const QString downloads = work + QStringLiteral("/downloads");
        const QString extracted = work + QStringLiteral("/extracted");
        // sed puts an @ before each name, which makes bsdtar read the entries of that archive
        // instead of storing the archive as a file. The first bsdtar so merges up to 200 archives
        // into one stream that the second extracts; 450 archives make batches of 200, 200 and 50.
        // The last word, sh, fills $0; without it the first archive of each batch would be left
        // out of "$@".
        const QString coldPeer = QStringLiteral(
            "set -e; rm -rf '%1' '%2'; mkdir -p '%1' '%2'; cd '%1'; "
            "curl -sS --no-progress-meter --fail --parallel --parallel-max 8 -K '%3'; "
            "ls *-meta.7z | sed 's/^/@/' | xargs -P %4 -n 200 sh -c 'bsdtar -cf - \"$@\" | bsdtar -C %2 -xf -' sh")
            .arg(downloads, extracted, curlConfig, threads);
        // The pipe ends with the status of xmllint. When curl fails on an HTTP error it passes no
        // document on, and xmllint then reports the failure.
        const QString warmPeer = QStringLiteral("set -e; curl -sS --fail '%1/Updates.xml' | xmllint --noout -")
            .arg(base);
        // Taken from the middle of the list, index 500 of 1,000, so it is neither the first nor
        // the last name.
        const QString target = names.value(names.size() / 2);
        // For profiling by hand: the repository stays served while the file
        // BENCH_HOLD names exists.
        const QString hold = qEnvironmentVariable("BENCH_HOLD");
        // Creates the file itself and then waits until someone deletes it, once for each count.
        // The flush is needed because output to a pipe or file is buffered and the paths would not
        // show during the wait.
        if (!hold.isEmpty()) {
            QFile(hold).open(QIODevice::WriteOnly);
            std::printf("holding: installer %s, package %s, Updates.xml %s\n", qPrintable(installer),
                        qPrintable(target), qPrintable(updates));
            std::fflush(stdout);
            while (QFile::exists(hold))
                QThread::msleep(200);
        }
        const QString cache = work + QStringLiteral("/cache");
        const QString root = work + QStringLiteral("/target");
        const QString log = work + QStringLiteral("/log");
        // Search and install share one cache folder. What a run finds there depends on the runs
        // before it, so the order of the steps in the loop below is part of the measurement.
        const QStringList search = { installer, QStringLiteral("search"), QStringLiteral("--type"),
            QStringLiteral("package"), QStringLiteral("--cache-path"), cache };
        // There is no --confirm-command here, unlike in a full installation, so the command stops
        // to ask, and the time up to that question is what is wanted.
        const QStringList install = { installer, QStringLiteral("install"), QStringLiteral("--root"), root,
            QStringLiteral("--cache-path"), cache, QStringLiteral("--accept-licenses"), target };
        const QByteArray question = "Yes|No";

        // New for each count, so the medians never mix repository sizes.
        Bench::Pairs fetchCold, fetchWarm, questionCold, questionWarm, searchWarm, searchFloor;
        Bench::Pairs questionBaseline, searchBaseline;
        for (int run = 0; run < runs; ++run) {
            // The emptied cache makes the next search a cold one. That search fills it again for
            // the warm one further down.
            QDir(cache).removeRecursively();
            const Bench::Run cold = runExpecting(search + QStringList{ QStringLiteral("^nothing$") },
                                                 "No matching packages found", log);
            const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), coldPeer });
            // A peer that ended well but left folders out must not count as a success: this copy
            // keeps its figures and takes as its result whether there is one folder per package.
            const Bench::Run extractedOk { QDir(extracted).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()
                                               == names.size(), peer.wallMs, peer.cpuMs, peer.peakMiB };
            // If the peer itself failed, its own result is passed on, so folders that happen to
            // add up cannot hide the failure.
            fetchCold.add(cold, peer.ok ? extractedOk : peer);

            const Bench::Run warm = runExpecting(search + QStringList{ QStringLiteral("^nothing$") },
                                                 "No matching packages found", log);
            fetchWarm.add(warm, Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), warmPeer }));

            // Measured once per round and used as the peer of three pairs: both first questions
            // and the search floor.
            const Bench::Run parse = Bench::runProcess({ QStringLiteral("xmllint"), QStringLiteral("--noout"),
                                                         updates });
            // Cold again: the searches above have filled the cache. The target goes too, so that
            // the installer does not meet what an earlier run left there.
            QDir(cache).removeRecursively();
            QDir(root).removeRecursively();
            questionCold.add(runExpecting(install, question, log), parse);
            // Only the target is removed. The cache stays as the cold run left it, which is what
            // makes this run warm.
            QDir(root).removeRecursively();
            questionWarm.add(runExpecting(install, question, log), parse);

            // The anchors keep out packages whose names merely contain the target's. The output
            // must hold the name, or the search does not pass as a success.
            const Bench::Run found = runExpecting(search + QStringList{ QLatin1Char('^') + target + QLatin1Char('$') },
                                                  target.toUtf8(), log);
            // With -F the dots in the name are plain characters, and the surrounding tags keep
            // longer names from matching.
            searchWarm.add(found, Bench::runProcess({ QStringLiteral("grep"), QStringLiteral("-F"),
                                                      QStringLiteral("<Name>%1</Name>").arg(target), updates }));
            // Uses the search just measured a second time, now against the parse alone.
            searchFloor.add(found, parse);

            if (!baselineBuild.isEmpty()) {
                // Ours first in even runs, the baseline first in odd ones.
                const auto warmQuestion = [&](const QString &program) {
                    // Each build gets the same start, without a target and with the cache already
                    // filled. Only the program, the first word of the command, is exchanged.
                    QDir(root).removeRecursively();
                    QStringList command = install;
                    command.first() = program;
                    return runExpecting(command, question, log);
                };
                const auto warmSearch = [&](const QString &program) {
                    QStringList command = search + QStringList{ QLatin1Char('^') + target + QLatin1Char('$') };
                    command.first() = program;
                    return runExpecting(command, target.toUtf8(), log);
                };
                // Changing the order spreads any advantage of going second, such as files already
                // in memory, over both builds. With a single round ours always goes first.
                const bool oursFirst = run % 2 == 0;
                const Bench::Run first = warmQuestion(oursFirst ? installer : baseline);
                const Bench::Run second = warmQuestion(oursFirst ? baseline : installer);
                // Puts the results back in the order ours, baseline. In run 1 the baseline went
                // first, so second is ours and is added first.
                questionBaseline.add(oursFirst ? first : second, oursFirst ? second : first);
                const Bench::Run firstFound = warmSearch(oursFirst ? installer : baseline);
                const Bench::Run secondFound = warmSearch(oursFirst ? baseline : installer);
                searchBaseline.add(oursFirst ? firstFound : secondFound, oursFirst ? secondFound : firstFound);
            }
        }
        // Keeps the figures of the counts apart, as in n5000_search.
        const QString prefix = QStringLiteral("n%1_").arg(count);
        Bench::print(prefix + QStringLiteral("packages"), names.size(), "packages");
        fetchCold.printTime(prefix + QStringLiteral("fetch_cold"), QStringLiteral("curl_bsdtar"));
        fetchCold.printCpu(prefix + QStringLiteral("fetch_cold"), QStringLiteral("curl_bsdtar"));
        fetchCold.printPeak(prefix + QStringLiteral("fetch_cold"), QStringLiteral("curl_bsdtar"));
        fetchWarm.printTime(prefix + QStringLiteral("fetch_warm"), QStringLiteral("curl_xmllint"));
        fetchWarm.printPeak(prefix + QStringLiteral("fetch_warm"), QStringLiteral("curl_xmllint"));
        questionCold.printTime(prefix + QStringLiteral("first_question_cold"), QStringLiteral("xmllint"));
        questionCold.printPeak(prefix + QStringLiteral("first_question_cold"), QStringLiteral("xmllint"));
        questionWarm.printTime(prefix + QStringLiteral("first_question_warm"), QStringLiteral("xmllint"));
        questionWarm.printPeak(prefix + QStringLiteral("first_question_warm"), QStringLiteral("xmllint"));
        searchWarm.printTime(prefix + QStringLiteral("search"), QStringLiteral("grep"));
        searchFloor.printTime(prefix + QStringLiteral("search_floor"), QStringLiteral("xmllint"));
        if (!baselineBuild.isEmpty()) {
            questionBaseline.printTime(prefix + QStringLiteral("first_question_warm_against_baseline"),
                                       QStringLiteral("baseline"));
            questionBaseline.printCpu(prefix + QStringLiteral("first_question_warm_against_baseline"),
                                      QStringLiteral("baseline"));
            searchBaseline.printTime(prefix + QStringLiteral("search_against_baseline"),
                                     QStringLiteral("baseline"));
            searchBaseline.printCpu(prefix + QStringLiteral("search_against_baseline"),
                                    QStringLiteral("baseline"));
        }
        // Without a baseline its two pairs stay empty, and this test relies on empty pairs being
        // ok. searchFloor is left out because its runs are also in searchWarm and the question
        // pairs.
        if (!fetchCold.ok || !fetchWarm.ok || !questionCold.ok || !questionWarm.ok || !searchWarm.ok
            || !questionBaseline.ok || !searchBaseline.ok) {
            std::fprintf(stderr, "a run of %d packages failed (last log: %s)\n", count, qPrintable(log));
            ok = false;
        }
    }
    // One failed count is enough for status 1, even if later ones went well.
    return ok ? 0 : 1;
}
