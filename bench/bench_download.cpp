// Downloads 200 files of 1 MiB and one of 512 MiB (BENCH_LARGE_MIB) from
// nginx on loopback, in fresh processes: the network download task, which
// compares the SHA-1 it computed with the expected one, alternately with curl
// followed by sha1sum -c on the same URLs. Prints medians of wall time, CPU
// time and peak memory as ours / peer.

#include "downloadfiletask.h"
#include "nginxfixture.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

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

// The child: fetch every URL of the manifest ("sha1  name" lines, as
// sha1sum reads them) below base into outDir and compare each SHA-1.
int runTaskChild(const QString &manifestPath, const QString &base, const QString &outDir)
{
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return 1;
    QHash<QString, QByteArray> expected;
    QList<FileTaskItem> items;
    for (const QByteArray &line : manifest.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3)
            continue;
        const QString name = QString::fromLatin1(parts.last());
        const QString target = outDir + QLatin1Char('/') + name;
        expected.insert(target, parts.first());
        items.append(FileTaskItem(base + QLatin1Char('/') + name, target));
    }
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

void report(const QString &name, const QString &program, const QString &manifest, const QUrl &base,
            const QStringList &names, const QString &outRoot, qint64 bytes, int runs)
{
    const QString taskDir = outRoot + QStringLiteral("/task");
    const QString curlDir = outRoot + QStringLiteral("/curl");
    QString curlCommand = QStringLiteral("curl -sS --no-progress-meter --fail --parallel --parallel-max 6");
    for (const QString &file : names)
        curlCommand += QStringLiteral(" -o '%1/%2' '%3/%2'").arg(curlDir, file, base.toString());
    curlCommand += QStringLiteral(" && cd '%1' && sha1sum --quiet -c '%2'").arg(curlDir, manifest);

    Bench::Pairs pairs;
    for (int i = 0; i < runs; ++i) {
        QDir().mkpath(taskDir);
        QDir().mkpath(curlDir);
        const Bench::Run ours = Bench::runProcess({ program, QStringLiteral("--child-task"), manifest,
                                                    base.toString(), taskDir });
        const Bench::Run peer = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), curlCommand });
        pairs.add(ours, peer);
        QDir(taskDir).removeRecursively();
        QDir(curlDir).removeRecursively();
    }
    if (!pairs.ok)
        std::fprintf(stderr, "%s: a run failed\n", qPrintable(name));
    pairs.printTime(name, QStringLiteral("curl_sha1sum"));
    pairs.printCpu(name, QStringLiteral("curl_sha1sum"));
    pairs.printPeak(name, QStringLiteral("curl_sha1sum"));
    Bench::print(name + QStringLiteral("_task_throughput"),
                 bytes / 1048576.0 / (Bench::median(pairs.oursWall) / 1e3), "MiB/s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child-task"))
        return runTaskChild(arguments.at(2), arguments.at(3), arguments.at(4));

    if (!NginxFixture::isAvailable() || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("sha1sum")).isEmpty()) {
        std::fprintf(stderr, "nginx, curl and sha1sum are needed\n");
        return 1;
    }
    QTemporaryDir root;
    QTemporaryDir out;
    const qint64 small = 1024 * 1024;
    const int largeMiB = qEnvironmentVariableIntValue("BENCH_LARGE_MIB") > 0
        ? qEnvironmentVariableIntValue("BENCH_LARGE_MIB") : 512;
    const qint64 large = qint64(largeMiB) * 1024 * 1024;
    const int runs = Bench::runsFromEnvironment(3);
    NginxFixture nginx;
    if (!nginx.start(root.path())) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.errorString()));
        return 1;
    }

    QByteArray smallManifest;
    QStringList smallNames;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("small%1.bin").arg(i);
        const QByteArray sha1 = writeRandomFile(root.filePath(name), small);
        if (sha1.isEmpty())
            return 1;
        smallManifest += sha1 + "  " + name.toLatin1() + '\n';
        smallNames.append(name);
    }
    const QByteArray largeSha1 = writeRandomFile(root.filePath(QStringLiteral("large.bin")), large);
    if (largeSha1.isEmpty())
        return 1;
    const QString smallList = out.filePath(QStringLiteral("small.sha1"));
    const QString largeList = out.filePath(QStringLiteral("large.sha1"));
    QFile smallFile(smallList);
    QFile largeFile(largeList);
    if (!smallFile.open(QIODevice::WriteOnly) || !largeFile.open(QIODevice::WriteOnly))
        return 1;
    smallFile.write(smallManifest);
    largeFile.write(largeSha1 + "  large.bin\n");
    smallFile.close();
    largeFile.close();

    const QUrl base = nginx.url(QString());
    report(QStringLiteral("files_200x1MiB"), app.applicationFilePath(), smallList, base, smallNames,
           out.path(), 200 * small, runs);
    report(QStringLiteral("file_%1MiB").arg(largeMiB), app.applicationFilePath(), largeList, base,
           { QStringLiteral("large.bin") }, out.path(), large, runs);
    return 0;
}
