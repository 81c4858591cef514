// Figures for the repository description parser, the update finder, version
// comparison and the installed-package registry writer. The parser's first
// parse is timed in a fresh process per run, against a bare token pass in a
// fresh process, with the peak memory of both.

#include "localpackagehub.h"
#include "packagesource.h"
#include "updatefinder.h"
#include "updatesinfo.h"
#include "versioncompare.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The offset shifts the names so that several documents can be combined without duplicates:
// updatesXml(5000, 10000) names component10000 to component14999. The minor version follows the
// index without the offset, so index 20 with offset 5000 gets version 1.3.0-5020, as 20 % 17 is 3.
QByteArray updatesXml(int packages, int offset)
{
    QByteArray xml;
    // An estimate that avoids repeated reallocation, 14,000,000 bytes for 20000 packages. The
    // array still grows if the text is longer.
    xml.reserve(packages * 700);
    xml += "<Updates>\n <ApplicationName>{AnyApplication}</ApplicationName>\n"
           " <ApplicationVersion>1.0.0</ApplicationVersion>\n <Checksum>true</Checksum>\n";
    for (int i = 0; i < packages; ++i) {
        const QByteArray n = QByteArray::number(i + offset);
        xml += " <PackageUpdate>\n  <Name>org.example.sdk.component" + n + "</Name>\n"
               "  <DisplayName>Component " + n + "</DisplayName>\n"
               "  <DisplayName xml:lang=\"de\">Komponente " + n + "</DisplayName>\n"
               "  <Description>The component number " + n + " of the example SDK.</Description>\n"
               "  <Version>1." + QByteArray::number(i % 17) + ".0-" + n + "</Version>\n"
               "  <ReleaseDate>2024-05-01</ReleaseDate>\n"
               "  <Dependencies>org.example.sdk.base, org.example.sdk.tools</Dependencies>\n"
               "  <Default>false</Default>\n"
               "  <Script>installscript.qs</Script>\n"
               "  <UpdateFile CompressedSize=\"123456\" UncompressedSize=\"654321\" OS=\"Any\"/>\n"
               "  <DownloadableArchives>data.7z</DownloadableArchives>\n"
               "  <Licenses><License name=\"Example License\" file=\"license.txt\"/></Licenses>\n"
               "  <SHA1>0123456789abcdef0123456789abcdef01234567</SHA1>\n"
               " </PackageUpdate>\n";
    }
    return xml + "</Updates>\n";
}

// A failed open or a short write ends the process, so callers have nothing to check. In a child
// process the parent sees this as a failed run.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Best of several runs, in milliseconds.
double bestOf(int runs, const std::function<void()> &work)
{
    // Larger than any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
}

// The thread limit is set on the global pool and stays in force after the return. The sources must
// hold 20000 distinct packages in all, or the check in the loop ends the program.
double runFinder(const QSet<Tavlo::PackageSource> &sources, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    // One hub without a file name or packages serves all three runs, so making it is not timed.
    auto hub = std::make_shared<LumoUpdater::LocalPackageHub>();
    return bestOf(3, [&] {
        LumoUpdater::UpdateFinder finder;
        // The finder lives on the stack, so nothing may delete it after it has run.
        finder.setAutoDelete(false);
        finder.setLocalPackageHub(hub);
        finder.setPackageSources(sources);
        // Called directly instead of being queued, so the results can be read on the next line.
        finder.run();
        if (finder.updates().size() != 20000)
            qFatal("finder found %d updates", int(finder.updates().size()));
    });
}

// The two child modes: time one pass over the file, write the milliseconds.
int runChild(const QString &mode, const QString &file, const QString &result)
{
    // Started inside the child, so process startup is left out of the time. Both modes open and
    // read the file after this point, so both figures include the file access.
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("--child-parse")) {
        LumoUpdater::UpdatesInfo info;
        info.setFileName(file);
        info.parseFile();
        // Asking for the exact count makes a parse that stopped early fail the child instead of
        // looking fast. The number must match the document main writes.
        if (!info.isValid() || info.updateInfoCount() != 20000)
            return 1;
    } else {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return 1;
        // The baseline walks through every token and keeps nothing, which leaves the bare cost of
        // reading the XML.
        QXmlStreamReader reader(&input);
        qint64 tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        // atEnd() also turns true on a parse error, so the loop ending does not prove that the
        // document was read to its end.
        if (reader.hasError() || tokens == 0)
            return 1;
    }
    // The time goes through a file because Bench::runProcess sends the child's standard output to
    // /dev/null.
    writeFile(result, QByteArray::number(timer.nsecsElapsed() / 1e6));
    return 0;
}

// Gives 0 for a file that is missing or holds no number. The caller relies on pairs.ok, not on
// this value, to notice a failed child.
double readNumber(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toDouble() : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child modes have to branch off before the temporary directory and the test data are
    // made. The four arguments are the program, the mode, the input file and the result file.
    if (arguments.size() == 4 && arguments.at(1).startsWith(QLatin1String("--child-")))
        return runChild(arguments.at(1), arguments.at(2), arguments.at(3));
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory");

    // The first parse of a fresh process against a token-only pass over the
    // same file in a fresh process, alternately.
    const QString big = dir.filePath(QStringLiteral("Updates.xml"));
    const QByteArray xml = updatesXml(20000, 0);
    writeFile(big, xml);
    const int runs = Bench::runsFromEnvironment(5);
    Bench::Pairs pairs;
    QList<double> parseMs, tokenMs;
    // Each round runs the parser first and the token pass second. The result files are reused, as
    // writeFile truncates them.
    for (int i = 0; i < runs; ++i) {
        const QString oursTime = dir.filePath(QStringLiteral("ours.ms"));
        const QString peerTime = dir.filePath(QStringLiteral("peer.ms"));
        // The benchmark starts its own executable again, so each parse is the first one in its
        // process.
        const Bench::Run ours = Bench::runProcess({ app.applicationFilePath(),
            QStringLiteral("--child-parse"), big, oursTime });
        const Bench::Run peer = Bench::runProcess({ app.applicationFilePath(),
            QStringLiteral("--child-tokens"), big, peerTime });
        pairs.add(ours, peer);
        parseMs.append(readNumber(oursTime));
        tokenMs.append(readNumber(peerTime));
    }
    // Checked before anything is printed, because a failed child may leave no time, or that of an
    // earlier round, in its file.
    if (!pairs.ok)
        qFatal("a parse child failed");
    // The times are those the children measured themselves, not the wall times kept in pairs. The
    // peaks below cover the whole child process.
    pairs.printRatio(QStringLiteral("updatesinfo_first_parse_20000_packages"),
                     QStringLiteral("token_pass"), parseMs, tokenMs, "ms");
    pairs.printPeak(QStringLiteral("updatesinfo_first_parse_20000_packages"), QStringLiteral("token_pass"));
    // Bytes to megabytes over milliseconds to seconds: 14,000,000 bytes in 200 ms would be 70
    // MB/s.
    print("updatesinfo_parse_throughput", xml.size() / 1e6 / (Bench::median(parseMs) / 1e3), "MB/s");

    // The finder over four sources of 5000 packages each.
    QSet<Tavlo::PackageSource> sources;
    for (int i = 0; i < 4; ++i) {
        const QString sourceDir = dir.filePath(QStringLiteral("source%1").arg(i));
        QDir().mkpath(sourceDir);
        // The offsets 0, 5000, 10000 and 15000 keep the four name ranges apart, which gives the
        // 20000 updates runFinder expects.
        writeFile(sourceDir + QStringLiteral("/Updates.xml"), updatesXml(5000, i * 5000));
        sources.insert(Tavlo::PackageSource(QUrl::fromLocalFile(sourceDir), i));
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    const double serial = runFinder(sources, 1);
    // No more than four threads, one for each source. On a machine with a single core this repeats
    // the serial case and the speedup should be near 1.
    const double parallel = runFinder(sources, std::min(cores, 4));
    print("updatefinder_4x5000_one_thread", serial, "ms");
    print("updatefinder_4x5000_pool", parallel, "ms");
    print("updatefinder_pool_threads", std::min(cores, 4), "threads");
    print("updatefinder_pool_speedup", serial / parallel, "ratio");

    // Version comparison per call.
    const QStringList versions = { QStringLiteral("1.0.0"), QStringLiteral("1.0.1"),
                                   QStringLiteral("2.1.12.x"), QStringLiteral("1.0rc1"),
                                   QStringLiteral("1.0rc2"), QStringLiteral("6.4.2-1"),
                                   QStringLiteral("beta10"), QStringLiteral("10.0_20240501") };
    const int rounds = 20000;
    // Being volatile, the sum has to be stored each time, so the compiler cannot drop the
    // comparisons as unused.
    volatile int sink = 0;
    const double compare = bestOf(3, [&] {
        for (int r = 0; r < rounds; ++r) {
            for (const QString &a : versions) {
                for (const QString &b : versions)
                    sink += LumoUpdater::compareVersion(a, b);
            }
        }
    });
    // Eight versions make 64 ordered pairs, each version with itself included, so one run makes
    // 20000 * 64 = 1,280,000 calls. The factor 1e6 turns milliseconds into nanoseconds: 128 ms
    // would be 100 ns per call.
    print("compareversion_per_call", compare * 1e6 / (double(rounds) * versions.size() * versions.size()), "ns");

    // Writing a registry of 5000 packages.
    const QString registry = dir.filePath(QStringLiteral("components.xml"));
    // The time covers filling the hub as well as writing it. The old file is removed first so that
    // each of the three runs starts without a registry.
    const double write = bestOf(3, [&] {
        QFile::remove(registry);
        LumoUpdater::LocalPackageHub hub;
        hub.setFileName(registry);
        hub.setApplicationName(QStringLiteral("SDK"));
        hub.setApplicationVersion(QStringLiteral("1.0.0"));
        for (int i = 0; i < 5000; ++i) {
            hub.addPackage(QStringLiteral("org.example.sdk.component%1").arg(i), QStringLiteral("1.2.3"),
                           QStringLiteral("Component %1").arg(i), { QString(), false },
                           QStringLiteral("The component number %1.").arg(i), i % 10,
                           { QStringLiteral("org.example.sdk.base") }, {}, false, false, 654321,
                           QString(), false, false, QString());
        }
        if (!hub.writeToDisk())
            qFatal("registry write failed");
    });
    print("localpackagehub_write_5000_packages", write, "ms");
    return 0;
}
