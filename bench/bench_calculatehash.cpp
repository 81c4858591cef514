// Throughput of calculateHash over a file, against sha1sum on the same file.

#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr qint64 size = 256 * 1024 * 1024;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("data"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + 7);
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block);
    }
    const double mib = double(size) / (1024 * 1024);

    QElapsedTimer timer;
    timer.start();
    const QByteArray digest = Tavlo::calculateHash(name, QCryptographicHash::Sha1);
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    std::printf("calculateHash_sha1: %.1f MiB/s\n", mib / ours);

    const QString peer = QStandardPaths::findExecutable(QStringLiteral("sha1sum"));
    if (peer.isEmpty())
        return 0;
    QProcess process;
    timer.restart();
    process.start(peer, { name });
    process.waitForFinished(-1);
    const double theirs = double(timer.nsecsElapsed()) / 1e9;
    if (!process.readAllStandardOutput().startsWith(digest.toHex()))
        std::printf("sha1sum_mismatch: 1 flag\n");
    std::printf("sha1sum: %.1f MiB/s\n", mib / theirs);
    std::printf("ratio_vs_sha1sum: %.2f x\n", theirs / ours);
    return 0;
}
