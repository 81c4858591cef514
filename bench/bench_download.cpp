// Downloads from nginx on loopback, in fresh processes, against curl on the
// same URLs:
// - 200 files of 1 MiB through the network download task, which hashes what
//   it writes, against curl --parallel-max 8 alone and followed by sha1sum -c;
// - 250 archives of 4 MiB (BENCH_ARCHIVES, BENCH_ARCHIVE_MIB), each with its
//   ".sha1" side file, through the HTTP file downloader as an installation
//   fetches them (side files, then archives checked against them), against
//   curl --parallel-max 8 of the same side files and archives, alone and
//   followed by sha1sum -c;
// - one file of 512 MiB (BENCH_LARGE_MIB) through the task against one curl,
//   alone and followed by sha1sum -c;
// - 500 checksum files of 40 bytes (BENCH_CHECKSUMS) through the HTTP file
//   downloader's checksum pass, as an installation fetches them before any
//   archive, against curl --parallel-max 8 of the same files; the pass alone,
//   without the process start, is printed too.
// Prints medians of wall time, CPU time and peak memory as ours / peer.

#include "downloadfiletask.h"
#include "httpdownloader.h"
#include "nginxfixture.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tavlo;

namespace {

// Writes random content and returns its SHA-1 in hex.
QByteArray writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        const qint64 part = qMin<qint64>(left, block.size());
        if (file.write(block.constData(), part) != part)
            return QByteArray();
        hash.addData(QByteArrayView(block.constData(), part));
    }
    return hash.result().toHex();
}

// The manifest's lines: "sha1  name", as sha1sum reads them.
QList<std::pair<QByteArray, QString>> readManifest(const QString &path)
{
    QList<std::pair<QByteArray, QString>> entries;
    QFile manifest(path);
    if (!manifest.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : manifest.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3)
            entries.append({ parts.first(), QString::fromLatin1(parts.last()) });
    }
    return entries;
}

// The child: fetch every file of the manifest below base into outDir with
// one download task and compare each SHA-1.
int runTaskChild(const QString &manifestPath, const QString &base, const QString &outDir)
{
    QHash<QString, QByteArray> expected;
    QList<FileTaskItem> items;
    for (const auto &[sha1, name] : readManifest(manifestPath)) {
        const QString target = outDir + QLatin1Char('/') + name;
        expected.insert(target, sha1);
        items.append(FileTaskItem(base + QLatin1Char('/') + name, target));
    }
    if (items.isEmpty())
        return 1;
    DownloadFileTask task(items);
    QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
    try {
        future.waitForFinished();
        if (future.resultCount() != items.size())
            return 1;
        for (const FileTaskResult &result : future.results()) {
            const QString target = result.value(TargetRole).toString();
            if (result.value(ChecksumRole).toByteArray().toHex() != expected.value(target))
                return 2;
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

// The child: fetch every archive of the manifest with its side file through
// the HTTP file downloader, as an installation does; every archive must be
// registered as verified.
int runDownloaderChild(const QString &manifestPath, const QString &base, const QString &outDir)
{
    LumoUpdater::HttpDownloader downloader;
    const auto entries = readManifest(manifestPath);
    for (const auto &entry : entries) {
        FileTaskItem item(base + QLatin1Char('/') + entry.second + QLatin1String(".sha1"),
                          outDir + QLatin1Char('/') + entry.second + QLatin1String(".sha1"));
        item.insert(ComponentNameRole, entry.second);
        downloader.addFileItem(item);
    }
    int registered = 0;
    int status = 1;
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::registerFile,
                     [&registered] { ++registered; });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadCompleted, [&] {
        status = registered == entries.size() ? 0 : 2;
        QCoreApplication::quit();
    });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadAborted,
                     [](Tavlo::JobError, const QString &text) {
                         std::fprintf(stderr, "download aborted: %s\n", qPrintable(text));
                         QCoreApplication::quit();
                     });
    downloader.download(LumoUpdater::FileDownloader::Sha1);
    QCoreApplication::exec();
    return status;
}

// The child: only the checksum pass of the HTTP file downloader over the side
// files of the manifest; each must hold the checksum the manifest gives. The
// pass's own time goes to the file BENCH_PASS_FILE names.
int runChecksumPassChild(const QString &manifestPath, const QString &base, const QString &outDir)
{
    LumoUpdater::HttpDownloader downloader;
    const auto entries = readManifest(manifestPath);
    for (const auto &entry : entries) {
        const QString side = entry.second + QLatin1String(".sha1");
        downloader.addFileItem(FileTaskItem(base + QLatin1Char('/') + side, outDir + QLatin1Char('/') + side));
    }
    int status = 1;
    QElapsedTimer pass;
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::sha1DownloadFinished, [&] {
        const qint64 ms = pass.nsecsElapsed();
        // No archive pass follows.
        downloader.resetFileItems();
        status = 0;
        for (const auto &entry : entries) {
            QFile side(outDir + QLatin1Char('/') + entry.second + QLatin1String(".sha1"));
            if (!side.open(QIODevice::ReadOnly) || side.readAll() != entry.first)
                status = 2;
        }
        QFile out(qEnvironmentVariable("BENCH_PASS_FILE"));
        if (out.open(QIODevice::WriteOnly))
            out.write(QByteArray::number(ms / 1e6));
        QCoreApplication::quit();
    });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadAborted,
                     [](Tavlo::JobError, const QString &text) {
                         std::fprintf(stderr, "download aborted: %s\n", qPrintable(text));
                         QCoreApplication::quit();
                     });
    pass.start();
    downloader.download(LumoUpdater::FileDownloader::Sha1);
    QCoreApplication::exec();
    return status;
}

struct Case
{
    QString name;
    QString childMode;
    QString manifest;
    QStringList names; // what curl fetches
    qint64 bytes = 0;
    int curlJobs = 8; // 1: one curl, no --parallel
    bool sha1sumPeer = true; // also against curl followed by sha1sum -c
};

void report(const Case &c, const QString &program, const QUrl &base, const QString &outRoot, int runs)
{
    const QString taskDir = outRoot + QStringLiteral("/task");
    const QString curlDir = outRoot + QStringLiteral("/curl");
    QString curl = QStringLiteral("curl -sS --no-progress-meter --fail");
    if (c.curlJobs > 1)
        curl += QStringLiteral(" --parallel --parallel-max %1").arg(c.curlJobs);
    for (const QString &file : c.names)
        curl += QStringLiteral(" -o '%1/%2' '%3/%2'").arg(curlDir, file, base.toString());
    const QString checked = curl + QStringLiteral(" && cd '%1' && sha1sum --quiet -c '%2'")
                                       .arg(curlDir, c.manifest);

    const QString passFile = outRoot + QStringLiteral("/pass.ms");
    qputenv("BENCH_PASS_FILE", QFile::encodeName(passFile));
    Bench::Pairs alone;
    Bench::Pairs withSha1sum;
    QList<double> passes;
    for (int i = 0; i < runs; ++i) {
        QDir().mkpath(taskDir);
        QDir().mkpath(curlDir);
        const Bench::Run ours = Bench::runProcess({ program, c.childMode, c.manifest,
                                                    base.toString(), taskDir });
        QDir(taskDir).removeRecursively();
        QFile pass(passFile);
        if (pass.open(QIODevice::ReadOnly))
            passes.append(pass.readAll().toDouble());
        pass.remove();
        const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), curl });
        QDir(curlDir).removeRecursively();
        alone.add(ours, peer);
        if (!c.sha1sumPeer)
            continue;
        QDir().mkpath(curlDir);
        const Bench::Run peerChecked = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"),
                                                           checked });
        QDir(curlDir).removeRecursively();
        withSha1sum.add(ours, peerChecked);
    }
    if (!alone.ok || !withSha1sum.ok)
        std::fprintf(stderr, "%s: a run failed\n", qPrintable(c.name));
    alone.printTime(c.name, QStringLiteral("curl"));
    alone.printCpu(c.name, QStringLiteral("curl"));
    alone.printPeak(c.name, QStringLiteral("curl"));
    if (!passes.isEmpty())
        Bench::print(c.name + QStringLiteral("_pass_ours"), Bench::median(passes), "ms");
    if (!c.sha1sumPeer)
        return;
    withSha1sum.printTime(c.name, QStringLiteral("curl_sha1sum"));
    withSha1sum.printCpu(c.name, QStringLiteral("curl_sha1sum"));
    Bench::print(c.name + QStringLiteral("_throughput"),
                 c.bytes / 1048576.0 / (Bench::median(alone.oursWall) / 1e3), "MiB/s");
}

// Random files name0.bin ... below root, their manifest and what curl fetches.
bool writeFiles(const QString &root, const QString &prefix, int count, qint64 size, bool sideFiles,
                const QString &manifestPath, QStringList *names)
{
    QByteArray manifest;
    for (int i = 0; i < count; ++i) {
        const QString name = count == 1 ? prefix + QStringLiteral(".bin")
                                        : QStringLiteral("%1%2.bin").arg(prefix).arg(i);
        const QByteArray sha1 = writeRandomFile(root + QLatin1Char('/') + name, size);
        if (sha1.isEmpty())
            return false;
        manifest += sha1 + "  " + name.toLatin1() + '\n';
        if (sideFiles) {
            QFile side(root + QLatin1Char('/') + name + QLatin1String(".sha1"));
            if (!side.open(QIODevice::WriteOnly) || side.write(sha1) != sha1.size())
                return false;
            names->append(name + QLatin1String(".sha1"));
        }
        names->append(name);
    }
    QFile file(manifestPath);
    return file.open(QIODevice::WriteOnly) && file.write(manifest) == manifest.size();
}

// Checksum files sum0.bin.sha1 ... of 40 bytes below root, each holding the
// SHA-1 of an archive that is not there; the manifest names the archives.
bool writeChecksumFiles(const QString &root, int count, const QString &manifestPath, QStringList *names)
{
    QByteArray manifest;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("sum%1.bin").arg(i);
        const QByteArray sha1 = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1)
                                    .toHex();
        QFile side(root + QLatin1Char('/') + name + QLatin1String(".sha1"));
        if (!side.open(QIODevice::WriteOnly) || side.write(sha1) != sha1.size())
            return false;
        manifest += sha1 + "  " + name.toLatin1() + '\n';
        names->append(name + QLatin1String(".sha1"));
    }
    QFile file(manifestPath);
    return file.open(QIODevice::WriteOnly) && file.write(manifest) == manifest.size();
}

int positiveFromEnvironment(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child-task"))
        return runTaskChild(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child-downloader"))
        return runDownloaderChild(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child-checksums"))
        return runChecksumPassChild(arguments.at(2), arguments.at(3), arguments.at(4));

    if (!NginxFixture::isAvailable() || !Bench::haveTools({ "curl", "sha1sum" })) {
        std::fprintf(stderr, "nginx, curl and sha1sum are needed\n");
        return 1;
    }
    Bench::unsetProxyVariables();
    QTemporaryDir root;
    QTemporaryDir out;
    const int largeMiB = positiveFromEnvironment("BENCH_LARGE_MIB", 512);
    const int archives = positiveFromEnvironment("BENCH_ARCHIVES", 250);
    const int archiveMiB = positiveFromEnvironment("BENCH_ARCHIVE_MIB", 4);
    const int checksums = positiveFromEnvironment("BENCH_CHECKSUMS", 500);
    const int runs = Bench::runsFromEnvironment(3);
    // BENCH_CASES picks cases by name prefix, comma separated (default: all).
    const QStringList picked = qEnvironmentVariable("BENCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    NginxFixture nginx;
    if (!nginx.start(root.path())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }

    const qint64 MiB = 1024 * 1024;
    Case files { QStringLiteral("files_200x1MiB"), QStringLiteral("--child-task"),
                 out.filePath(QStringLiteral("files.sha1")), {}, 200 * MiB, 8 };
    Case archiveCase { QStringLiteral("archives_%1x%2MiB").arg(archives).arg(archiveMiB),
                       QStringLiteral("--child-downloader"), out.filePath(QStringLiteral("archives.sha1")),
                       {}, archives * archiveMiB * MiB, 8 };
    Case large { QStringLiteral("file_%1MiB").arg(largeMiB), QStringLiteral("--child-task"),
                 out.filePath(QStringLiteral("large.sha1")), {}, largeMiB * MiB, 1 };
    Case checksumCase { QStringLiteral("checksums_%1x40B").arg(checksums), QStringLiteral("--child-checksums"),
                        out.filePath(QStringLiteral("checksums.sha1")), {}, checksums * 40, 8, false };
    const auto wanted = [&picked](const Case &c) {
        return picked.isEmpty() || std::any_of(picked.cbegin(), picked.cend(), [&c](const QString &prefix) {
            return c.name.startsWith(prefix);
        });
    };
    if ((wanted(files)
         && !writeFiles(root.path(), QStringLiteral("small"), 200, MiB, false, files.manifest, &files.names))
        || (wanted(archiveCase)
            && !writeFiles(root.path(), QStringLiteral("archive"), archives, archiveMiB * MiB, true,
                           archiveCase.manifest, &archiveCase.names))
        || (wanted(large)
            && !writeFiles(root.path(), QStringLiteral("large"), 1, large.bytes, false, large.manifest,
                           &large.names))
        || (wanted(checksumCase)
            && !writeChecksumFiles(root.path(), checksums, checksumCase.manifest, &checksumCase.names))) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }

    const QUrl base = nginx.url(QString());
    for (const Case &c : { checksumCase, files, archiveCase, large }) {
        if (wanted(c))
            report(c, app.applicationFilePath(), base, out.path(), runs);
    }
    return 0;
}
