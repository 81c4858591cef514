// Creates tar.xz, tar.gz, zip and 7z archives of 20,000 small files
// (BENCH_SMALL_FILES) and of a few large files with the libarchive handler
// and with bsdtar, then extracts bsdtar's archives in fresh processes, the
// handler with and without the entry count alternately with bsdtar -x, and
// prints medians as ours / peer.

#include "libarchivearchive.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <functional>

using Tavlo::LibArchiveArchive;

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void makeSmallTree(const QString &root, int files)
{
    const int perDirectory = 100;
    for (int i = 0; i < files; ++i) {
        const QString dir = root + QStringLiteral("/d%1").arg(i / perDirectory);
        if (i % perDirectory == 0)
            QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/f%1.txt").arg(i), Bench::textContent(200 + (i % 7) * 100, quint32(i)));
    }
}

void makeLargeTree(const QString &root, int files, int size)
{
    QDir().mkpath(root);
    for (int i = 0; i < files; ++i)
        writeFile(root + QStringLiteral("/large%1.bin").arg(i), Bench::textContent(size, quint32(1000 + i)));
}

double timeMs(const std::function<bool()> &work, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

void print(const QString &name, double handlerMs, double peerMs)
{
    std::printf("%s_handler: %.1f ms\n", qPrintable(name), handlerMs);
    std::printf("%s_bsdtar: %.1f ms\n", qPrintable(name), peerMs);
    std::printf("%s_ratio: %.2f x\n", qPrintable(name), peerMs > 0 ? handlerMs / peerMs : 0.0);
    std::fflush(stdout);
}

// The child: extract archive into target, with the count when given.
int extractChild(const QString &archivePath, const QString &target, const QString &count)
{
    LibArchiveArchive archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return 1;
    const bool ok = count.isEmpty() ? archive.extract(target)
                                    : archive.extract(target, count.toULongLong());
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(archive.errorString()));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String("--child-extract"))
        return extractChild(arguments.at(2), arguments.at(3), arguments.value(4));
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty()) {
        std::fprintf(stderr, "bsdtar not found (Debian package libarchive-tools)\n");
        return 1;
    }
    const int smallFiles = qEnvironmentVariableIntValue("BENCH_SMALL_FILES") > 0
        ? qEnvironmentVariableIntValue("BENCH_SMALL_FILES") : 20000;

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const QString work = temp.path();
    makeSmallTree(work + QStringLiteral("/src-small/small"), smallFiles);
    makeLargeTree(work + QStringLiteral("/src-large/large"), 3, 4 * 1024 * 1024);

    const QStringList kinds = { QStringLiteral("tar.xz"), QStringLiteral("tar.gz"), QStringLiteral("zip"),
                                QStringLiteral("7z") };
    const int runs = Bench::runsFromEnvironment(3);
    const QStringList trees = { QStringLiteral("small"), QStringLiteral("large") };
    bool allOk = true;

    for (const QString &tree : trees) {
        const QString source = work + QStringLiteral("/src-%1/%1").arg(tree);
        for (const QString &kind : kinds) {
            const QString name = tree + QLatin1Char('_') + kind;
            const QString ours = work + QStringLiteral("/%1.handler.%2").arg(tree, kind);
            const QString theirs = work + QStringLiteral("/%1.bsdtar.%2").arg(tree, kind);

            bool ok = false;
            bool peerOk = false;
            const double createHandler = timeMs([&] {
                LibArchiveArchive archive(ours);
                return archive.create({ source });
            }, &ok);
            const double createPeer = timeMs([&] {
                return runTool(bsdtar, { QStringLiteral("-a"), QStringLiteral("-cf"), theirs,
                                         QStringLiteral("-C"), QDir(source).absolutePath()
                                             .section(QLatin1Char('/'), 0, -2), tree });
            }, &peerOk);
            allOk = allOk && ok && peerOk;
            print(QStringLiteral("create_") + name, createHandler, createPeer);

            // Both tools extract the same archive, each run a fresh process.
            LibArchiveArchive reader(theirs);
            if (!reader.open(QIODevice::ReadOnly)) {
                allOk = false;
                continue;
            }
            const QString count = QString::number(reader.totalFiles());
            const QString handlerTarget = work + QStringLiteral("/x-handler-") + name;
            const QString peerTarget = work + QStringLiteral("/x-bsdtar-") + name;
            Bench::Pairs counted;
            Bench::Pairs uncounted;
            for (int i = 0; i < runs; ++i) {
                const Bench::Run withCount = Bench::runProcess({ app.applicationFilePath(),
                    QStringLiteral("--child-extract"), theirs, handlerTarget, count }, true);
                QDir(handlerTarget).removeRecursively();
                QDir().mkpath(peerTarget);
                const Bench::Run peer = Bench::runProcess({ bsdtar, QStringLiteral("-xf"), theirs,
                    QStringLiteral("-C"), peerTarget }, true);
                QDir(peerTarget).removeRecursively();
                const Bench::Run withoutCount = Bench::runProcess({ app.applicationFilePath(),
                    QStringLiteral("--child-extract"), theirs, handlerTarget }, true);
                QDir(handlerTarget).removeRecursively();
                counted.add(withCount, peer);
                uncounted.add(withoutCount, peer);
            }
            allOk = allOk && counted.ok && uncounted.ok;
            counted.printTime(QStringLiteral("extract_") + name + QStringLiteral("_count_given"),
                              QStringLiteral("bsdtar"));
            uncounted.printTime(QStringLiteral("extract_") + name + QStringLiteral("_no_count"),
                                QStringLiteral("bsdtar"));
        }
    }
    return allOk ? 0 : 1;
}
