// Copies a tree of 10 000 small files with the CopyDirectory operation and
// undoes it, then does the same with cp -a and rm -r, and prints the medians
// of three rounds and the ratios ours / peer.

#include "benchutils.h"
#include "copydirectoryoperation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One source tree serves all rounds, and each round copies it into new directories of its own, so
// no copy meets files left by an earlier one. Our side is timed inside this process around the
// operation's two calls, while the peer's times are those of whole cp and rm processes, start
// included. Any failure ends the program before a figure is printed.
const int Files = 10000;
const int PerDirectory = 100;
const int Rounds = 3;

bool buildTree(const QString &root)
{
    for (int i = 0; i < Files; ++i) {
        // Integer division puts 100 files into each of 100 directories: file 250 becomes
        // d2/f250.txt. The directory is created only when its first file comes up, at every
        // multiple of 100.
        const QString dir = QStringLiteral("%1/src/d%2").arg(root).arg(i / PerDirectory);
        if (i % PerDirectory == 0 && !QDir().mkpath(dir))
            return false;
        QFile file(QStringLiteral("%1/f%2.txt").arg(dir).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Sizes run from 200 to 499 bytes and repeat every 300 files.
        file.write(QByteArray(200 + i % 300, 'x'));
    }
    return true;
}

// Sorts a copy and needs at least one value. With three rounds it returns the one at index 1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || !buildTree(root.path())) {
        std::fprintf(stderr, "cannot build the tree\n");
        return 1;
    }
    const QString source = root.filePath(QStringLiteral("src"));

    std::vector<double> perform, undo, cp, rm;
    for (int round = 0; round < Rounds; ++round) {
        const QString target = root.filePath(QStringLiteral("ours%1").arg(round));
        QDir().mkpath(target);
        Tavlo::CopyDirectoryOperation operation;
        // The operation object is new in each round and must stay alive until the undo, which is
        // called on the same object as the copy.
        operation.setArguments({source, target + QLatin1Char('/')});
        QElapsedTimer timer;
        timer.start();
        if (!operation.performOperation()) {
            std::fprintf(stderr, "perform failed: %s\n", qPrintable(operation.errorString()));
            return 1;
        }
        perform.push_back(timer.nsecsElapsed() / 1e6);
        // Starts again from zero, so the undo time does not include the copy.
        timer.restart();
        if (!operation.undoOperation()) {
            std::fprintf(stderr, "undo failed: %s\n", qPrintable(operation.errorString()));
            return 1;
        }
        undo.push_back(timer.nsecsElapsed() / 1e6);

        const QString peer = root.filePath(QStringLiteral("peer%1").arg(round));
        // Because the directory already exists, cp puts the tree inside it as peer/src. That is
        // the path which rm is given below.
        QDir().mkpath(peer);
        const Bench::Run copied = Bench::runProcess({QStringLiteral("cp"), QStringLiteral("-a"), source, peer});
        const Bench::Run removed = Bench::runProcess({QStringLiteral("rm"), QStringLiteral("-r"),
                                                      peer + QStringLiteral("/src")});
        if (!copied.ok || !removed.ok) {
            std::fprintf(stderr, "cp or rm failed\n");
            return 1;
        }
        cp.push_back(copied.wallMs);
        rm.push_back(removed.wallMs);
    }

    std::printf("copydirectory_perform_10000_files: %.1f ms\n", median(perform));
    std::printf("cp_a_10000_files: %.1f ms\n", median(cp));
    // Below 1 the operation is faster than the tool: 300 ms against 400 ms prints as 0.75.
    std::printf("copydirectory_perform_vs_cp_a: %.2f ratio\n", median(perform) / median(cp));
    std::printf("copydirectory_undo_10000_files: %.1f ms\n", median(undo));
    std::printf("rm_r_10000_files: %.1f ms\n", median(rm));
    std::printf("copydirectory_undo_vs_rm_r: %.2f ratio\n", median(undo) / median(rm));
    return 0;
}
