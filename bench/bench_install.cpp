// The whole headless installation of many file:// components against a shell
// script that does the same work with cp, sha1sum and bsdtar, eight
// components at a time: copy each archive to a cache, check its checksum,
// extract it into the target.
//
//   bench_install [total MiB | <n>k] [components]
// The total defaults to 2048 MiB over 500 components; a size written as
// <n>k gives every component n KiB instead (64k 100, 64k 1000 and 64k 5000
// show how the cost grows with the number of components); BENCH_INSTALL_MIB and
// BENCH_INSTALL_COMPONENTS set them too, BENCH_INSTALL_ARCHIVE the archive
// name (its suffix picks the format, default content.tar.gz), BENCH_RUNS the
// number of pairs (default 1), BENCH_INSTALL_DIR the working folder,
// BENCH_INSTALL_PEER=0 runs the installer alone and BENCH_INSTALL_KEEP=1
// keeps the working folder.

#include "benchutils.h"
#include "installcorpus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <cstdio>

namespace {

// The peer: what a plain script does with the same repository, eight
// components at a time (xargs -P 8): copy each archive to a cache, check its
// checksum, extract it.
bool writePeerScript(const QString &path)
{
    const QByteArray script =
        "#!/bin/sh\nset -e\nrepo=\"$1\"; cache=\"$2\"; target=\"$3\"\nmkdir -p \"$cache\" \"$target\"\n"
        "find \"$repo\" -mindepth 2 -maxdepth 2 -name '*.sha1' | xargs -P 8 -I SHA sh -c '\n"
        "  archive=\"${1%.sha1}\"; name=$(basename \"$(dirname \"$archive\")\")-$(basename \"$archive\")\n"
        "  cp \"$archive\" \"$2/$name\"\n"
        "  echo \"$(cat \"$1\")  $2/$name\" | sha1sum -c --quiet -\n"
        "  bsdtar -xf \"$2/$name\" -C \"$3\"' _ SHA \"$cache\" \"$target\"\n";
    return Bench::writeFile(path, script);
}

int intArgument(const QStringList &arguments, int index, const char *variable, int fallback)
{
    bool ok = false;
    int value = arguments.value(index).toInt(&ok);
    if (ok && value > 0)
        return value;
    value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int components = intArgument(arguments, 2, "BENCH_INSTALL_COMPONENTS", 500);
    const QString size = arguments.value(1);
    const int kibEach = size.endsWith(QLatin1Char('k')) ? size.chopped(1).toInt() : 0;
    const qint64 totalBytes = kibEach > 0 ? qint64(kibEach) * 1024 * components
                                          : qint64(intArgument(arguments, 1, "BENCH_INSTALL_MIB", 2048)) * 1024 * 1024;
    const QString archive = qEnvironmentVariableIsSet("BENCH_INSTALL_ARCHIVE")
        ? qEnvironmentVariable("BENCH_INSTALL_ARCHIVE") : QStringLiteral("content.tar.gz");
    const int runs = Bench::runsFromEnvironment(1);
    // The script spawns three processes per component: for the growth
    // figures of thousands of components BENCH_INSTALL_PEER=0 leaves it out.
    const bool withPeer = qEnvironmentVariable("BENCH_INSTALL_PEER") != QLatin1String("0");

    QTemporaryDir work(qEnvironmentVariableIsSet("BENCH_INSTALL_DIR")
                           ? qEnvironmentVariable("BENCH_INSTALL_DIR") + QLatin1String("/bench-install-XXXXXX")
                           : QDir::tempPath() + QLatin1String("/bench-install-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "Cannot create the working folder\n");
        return 1;
    }
    // BENCH_INSTALL_KEEP=1 leaves the repository and the installer behind,
    // to profile the installer on them by hand.
    if (qEnvironmentVariable("BENCH_INSTALL_KEEP") == QLatin1String("1")) {
        work.setAutoRemove(false);
        std::fprintf(stderr, "working folder: %s\n", qPrintable(work.path()));
    }
    const QString repository = work.filePath(QStringLiteral("repository"));
    QString error;
    const double generationStart = Bench::nowMs();
    if (!Bench::writeRepository(repository, components, totalBytes, archive, &error)) {
        std::fprintf(stderr, "Cannot write the repository: %s\n", qPrintable(error));
        return 1;
    }
    Bench::print(QStringLiteral("install_generation"), Bench::nowMs() - generationStart, "ms");
    QString installer;
    const QString script = work.filePath(QStringLiteral("peer.sh"));
    if (!Bench::makeInstaller(work.path(), repository, Bench::installerExecutable(TAVLO_INSTALLER), &installer)
        || !writePeerScript(script)) {
        std::fprintf(stderr, "Cannot write the installer or the peer script\n");
        return 1;
    }
    Bench::print(QStringLiteral("install_components"), components, "components");
    Bench::print(QStringLiteral("install_content"), totalBytes / 1048576.0, "MiB");

    Bench::Pairs pairs;
    for (int run = 0; run < runs; ++run) {
        const QString ours = work.filePath(QStringLiteral("ours"));
        const QString peer = work.filePath(QStringLiteral("peer"));
        QDir(ours).removeRecursively();
        QDir(peer).removeRecursively();
        QDir().mkpath(ours);
        QDir().mkpath(peer);
        // A fresh process each, both from a cold metadata cache.
        Bench::settleDisk();
        const Bench::Run oursRun = Bench::runProcess(
            { installer, QStringLiteral("install"), QStringLiteral("--root"), ours + QLatin1String("/target"),
              QStringLiteral("--cache-path"), ours + QLatin1String("/cache"), QStringLiteral("--accept-licenses"),
              QStringLiteral("--confirm-command") });
        if (!withPeer) {
            if (Bench::extractedBytes(ours + QLatin1String("/target")) != totalBytes / components / 4 * 4 * components) {
                std::fprintf(stderr, "The installation is incomplete\n");
                return 1;
            }
            pairs.add(oursRun, oursRun);
            continue;
        }
        Bench::settleDisk();
        const Bench::Run peerRun = Bench::runProcess(
            { QStringLiteral("sh"), script, repository, peer + QLatin1String("/cache"),
              peer + QLatin1String("/target") });
        if (Bench::extractedBytes(ours + QLatin1String("/target")) != Bench::extractedBytes(peer + QLatin1String("/target"))
            || Bench::extractedBytes(peer + QLatin1String("/target")) == 0) {
            std::fprintf(stderr, "The installations differ\n");
            return 1;
        }
        pairs.add(oursRun, peerRun);
    }
    if (!pairs.ok) {
        std::fprintf(stderr, "A run failed\n");
        return 1;
    }
    pairs.printTime(QStringLiteral("install"), QStringLiteral("script"));
    pairs.printCpu(QStringLiteral("install"), QStringLiteral("script"));
    pairs.printPeak(QStringLiteral("install"), QStringLiteral("script"));
    return 0;
}
