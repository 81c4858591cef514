// The whole headless installation of many file:// components against a shell
// script that does the same work with cp, sha1sum and bsdtar: copy each
// archive to a cache, check its checksum, extract it into the target.
//
//   bench_install [total MiB | <n>k] [components]
// The total defaults to 2048 MiB over 500 components; a size written as
// <n>k gives every component n KiB instead (64k 100, 64k 1000 and 64k 5000
// show how the cost grows with the number of components); BENCH_INSTALL_MIB and
// BENCH_INSTALL_COMPONENTS set them too, BENCH_INSTALL_ARCHIVE the archive
// name (its suffix picks the format, default content.tar.gz), BENCH_RUNS the
// number of pairs (default 1), BENCH_INSTALL_DIR the working folder and
// BENCH_INSTALL_PEER=0 runs the installer alone.

#include "benchutils.h"

#include "repositorybuilder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that compress a little, like program files do: random words from a
// small alphabet, different for every seed.
QByteArray fileContent(qint64 size, quint64 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint64 state = seed * 0x9e3779b97f4a7c15ull + 1;
    char *data = bytes.data();
    for (qint64 i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        quint64 word = state;
        for (qint64 j = i; j < qMin(size, i + 8); ++j) {
            data[j] = char(word & 0x3f) + 0x30;
            word >>= 8;
        }
    }
    return bytes;
}

// One package at a time, so that the content never sits in memory whole;
// the package entries of every written Updates.xml are joined at the end.
bool writeRepository(const QString &directory, int components, qint64 totalBytes, const QString &archive,
                     QString *error)
{
    const qint64 perComponent = totalBytes / components;
    const int filesPerComponent = 4;
    QByteArray entries;
    QByteArray head;
    for (int i = 0; i < components; ++i) {
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Bench SDK");
        TestSupport::RepositoryPackage package;
        package.name = QStringLiteral("bench.c%1").arg(i, 3, 10, QLatin1Char('0'));
        package.displayName = package.name;
        package.isDefault = true;
        TestSupport::RepositoryArchive content;
        content.name = archive;
        for (int f = 0; f < filesPerComponent; ++f) {
            TestSupport::RepositoryFile file;
            file.path = QStringLiteral("%1/file%2.bin").arg(package.name).arg(f);
            file.data = fileContent(perComponent / filesPerComponent, quint64(i) * filesPerComponent + f);
            content.files.append(file);
        }
        package.archives = { content };
        spec.packages = { package };
        if (!TestSupport::RepositoryBuilder::write(spec, directory, error))
            return false;
        QFile updates(directory + QLatin1String("/Updates.xml"));
        if (!updates.open(QIODevice::ReadOnly))
            return false;
        const QByteArray xml = updates.readAll();
        const qsizetype from = xml.indexOf("<PackageUpdate>");
        const qsizetype to = xml.lastIndexOf("</PackageUpdate>");
        if (from < 0 || to < 0)
            return false;
        if (head.isEmpty())
            head = xml.left(from);
        entries += xml.mid(from, to + qstrlen("</PackageUpdate>") - from) + '\n';
    }
    return writeFile(directory + QLatin1String("/Updates.xml"), head + entries + "</Updates>\n");
}

bool makeInstaller(const QString &work, const QString &repository, QString *installer)
{
    const QString config = work + QLatin1String("/installer/installer-config");
    QDir().mkpath(config);
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Installer>\n<Name>Bench SDK</Name>\n<Version>1.0.0</Version>\n"
                           "<TargetDir>@HomeDir@/BenchSDK</TargetDir>\n<RemoteRepositories><Repository><Url>"
                           + QUrl::fromLocalFile(repository).toEncoded()
                           + "</Url></Repository></RemoteRepositories>\n</Installer>\n";
    const QString qrc = work + QLatin1String("/installer/bench.qrc");
    if (!writeFile(config + QLatin1String("/config.xml"), xml)
        || !writeFile(qrc, "<RCC><qresource prefix=\"/\"><file>installer-config/config.xml</file></qresource></RCC>\n")) {
        return false;
    }
    const QString rcc = work + QLatin1String("/installer/bench.rcc");
    *installer = work + QLatin1String("/bench-installer");
    return Bench::runProcess({ QStringLiteral(TAVLO_RCC), QStringLiteral("--binary"), qrc, QStringLiteral("-o"), rcc }).ok
        && Bench::runProcess({ QStringLiteral(TAVLO_MAKE_INSTALLER), Bench::installerExecutable(TAVLO_INSTALLER), *installer, rcc }).ok;
}

// The peer: what a plain script does with the same repository.
bool writePeerScript(const QString &path)
{
    const QByteArray script =
        "#!/bin/sh\nset -e\nrepo=\"$1\"; cache=\"$2\"; target=\"$3\"\nmkdir -p \"$cache\" \"$target\"\n"
        "for dir in \"$repo\"/*/; do\n"
        "  for archive in \"$dir\"*.sha1; do\n"
        "    archive=\"${archive%.sha1}\"; name=$(basename \"$dir\")-$(basename \"$archive\")\n"
        "    cp \"$archive\" \"$cache/$name\"\n"
        "    echo \"$(cat \"$archive.sha1\")  $cache/$name\" | sha1sum -c --quiet -\n"
        "    bsdtar -xf \"$cache/$name\" -C \"$target\"\n"
        "  done\n"
        "done\n";
    return writeFile(path, script);
}

// The size of every component's files below target.
qint64 extractedBytes(const QString &target)
{
    qint64 bytes = 0;
    QDirIterator it(target, { QStringLiteral("file*.bin") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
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
    const QString repository = work.filePath(QStringLiteral("repository"));
    QString error;
    const double generationStart = Bench::nowMs();
    if (!writeRepository(repository, components, totalBytes, archive, &error)) {
        std::fprintf(stderr, "Cannot write the repository: %s\n", qPrintable(error));
        return 1;
    }
    Bench::print(QStringLiteral("install_generation"), Bench::nowMs() - generationStart, "ms");
    QString installer;
    const QString script = work.filePath(QStringLiteral("peer.sh"));
    if (!makeInstaller(work.path(), repository, &installer) || !writePeerScript(script)) {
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
        const Bench::Run oursRun = Bench::runProcess(
            { installer, QStringLiteral("install"), QStringLiteral("--root"), ours + QLatin1String("/target"),
              QStringLiteral("--cache-path"), ours + QLatin1String("/cache"), QStringLiteral("--accept-licenses"),
              QStringLiteral("--confirm-command") });
        if (!withPeer) {
            if (extractedBytes(ours + QLatin1String("/target")) != totalBytes / components / 4 * 4 * components) {
                std::fprintf(stderr, "The installation is incomplete\n");
                return 1;
            }
            pairs.add(oursRun, oursRun);
            continue;
        }
        const Bench::Run peerRun = Bench::runProcess(
            { QStringLiteral("sh"), script, repository, peer + QLatin1String("/cache"),
              peer + QLatin1String("/target") });
        if (extractedBytes(ours + QLatin1String("/target")) != extractedBytes(peer + QLatin1String("/target"))
            || extractedBytes(peer + QLatin1String("/target")) == 0) {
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
