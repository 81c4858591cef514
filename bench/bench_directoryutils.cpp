// Copies, moves and removes a tree of 20,000 files of 4 KiB. The copy runs
// in a fresh process per run, alternately with cp -r, and prints medians;
// removal runs beside rm.

#include "directoryutils.h"
#include "errors.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Called without arguments, the program builds the source tree, compares the copies, and then
// times move and removal inside its own process. Called with --child-copy it performs one copy and
// exits, which is how the parent gets a fresh process per run. The steps after the copies consume
// their input: the move empties what the last copy run left behind, and the threaded removal takes
// the source tree, so their order matters. Errors thrown by the library end either mode with a
// message and exit code 1.
const int dirCount = 400;
const int filesPerDir = 50;
const int fileSize = 4096;

void makeTree(const QString &root)
{
    const QByteArray content(fileSize, 'x');
    for (int d = 0; d < dirCount; ++d) {
        // Files lie one level deeper than the numbered directory, for example d7/sub/f3. Since
        // mkpath() creates missing parents, the root need not exist beforehand.
        const QString dir = QStringLiteral("%1/d%2/sub").arg(root).arg(d);
        QDir().mkpath(dir);
        for (int f = 0; f < filesPerDir; ++f) {
            QFile file(QStringLiteral("%1/f%2").arg(dir).arg(f));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
    }
}

// Returns whole microseconds; the integer division drops the rest, so 1,999 ns count as 1.
qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1000;
}

qint64 timedTool(const QString &program, const QStringList &arguments)
{
    // execute() blocks until the tool has ended, so the time covers its start as well as its work.
    return timed([&] { QProcess::execute(program, arguments); });
}

void report(const char *name, qint64 ours, qint64 peer, const char *peerName)
{
    std::printf("%s: %lld us\n", name, static_cast<long long>(ours));
    std::printf("%s_%s: %lld us\n", name, peerName, static_cast<long long>(peer));
    // A peer time of 0 would make the division meaningless, so the ratio is then printed as 0.
    // Otherwise 300 us against 200 us gives 1.50.
    std::printf("%s_ratio_to_%s: %.2f x\n", name, peerName, peer > 0 ? double(ours) / double(peer) : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child-copy")) {
        try {
            Tavlo::copyDirectoryContents(arguments.at(2), arguments.at(3));
        } catch (const Tavlo::Error &error) {
            std::fprintf(stderr, "error: %s\n", qPrintable(error.message()));
            return 1;
        }
        return 0;
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    makeTree(source);
    std::printf("tree_files: %d files\n", dirCount * filesPerDir);

    try {
        const QString ours = dir.filePath(QStringLiteral("ours"));
        const QString peer = dir.filePath(QStringLiteral("peer"));
        const int runs = Bench::runsFromEnvironment(3);
        Bench::Pairs pairs;
        for (int i = 0; i < runs; ++i) {
            // Both targets must be gone before each run. If peer still existed, cp -r would put
            // the tree into it as peer/source instead of making peer the copy. In the first run
            // there is nothing to remove yet.
            QDir(ours).removeRecursively();
            QDir(peer).removeRecursively();
            ::sync();
            // The sync before each copy writes out pending data, so that neither side pays for
            // what the other, or the removal above, has left in the cache.
            const Bench::Run a = Bench::runProcess({ app.applicationFilePath(),
                QStringLiteral("--child-copy"), source, ours }, true);
            ::sync();
            const Bench::Run b = Bench::runProcess({ QStringLiteral("cp"), QStringLiteral("-r"), source, peer }, true);
            pairs.add(a, b);
        }
        // Thrown only to reach the handler below, so a failed child or cp ends the program like an
        // error from the library.
        if (!pairs.ok)
            throw Tavlo::Error(QStringLiteral("a copy run failed"));
        pairs.printTime(QStringLiteral("copy_tree_20000_files"), QStringLiteral("cp"));
        // Only the peer's copy is dropped. The one in ours, from the last run, is the input of the
        // move.
        QDir(peer).removeRecursively();

        // mv renames the top folder only; ours renames every file, so no peer here.
        const QString moved = dir.filePath(QStringLiteral("moved"));
        std::printf("move_tree: %lld us\n", static_cast<long long>(
                        timed([&] { Tavlo::moveDirectoryContents(ours, moved); })));

        // Both removals get trees written the same way.
        const QString removeOurs = dir.filePath(QStringLiteral("remove-ours"));
        const QString removePeer = dir.filePath(QStringLiteral("remove-peer"));
        makeTree(removeOurs);
        makeTree(removePeer);
        // C++ does not fix the order in which the two timed arguments are evaluated. Each removal
        // has its own tree, so either order works.
        report("remove_tree", timed([&] { Tavlo::removeDirectory(removeOurs, false); }),
               timedTool(QStringLiteral("rm"), { QStringLiteral("-rf"), removePeer }), "rm");
        // Comes last because it deletes the source tree, which the copy runs needed. This tree was
        // written first, and its figure is printed without a peer.
        std::printf("remove_tree_threaded: %lld us\n", static_cast<long long>(
                        timed([&] { Tavlo::removeDirectoryThreaded(source, false); })));
    } catch (const Tavlo::Error &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
