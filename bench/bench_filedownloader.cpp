// Local "downloads" through the file downloader, checksums verified, against
// cp of the same files followed by sha1sum of the copies.

#include "filedownloader.h"
#include "localfiledownloader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

struct Input
{
    QString name;
    QStringList files;
    QList<Tavlo::FileTaskItem> items;
};

void writeArchive(const QString &dir, const QString &name, qint64 size, Input &input)
{
    QFile file(dir + QLatin1Char('/') + name);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qint64 left = size; left > 0;) {
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const qint64 count = qMin<qint64>(left, block.size());
        file.write(block.constData(), count);
        hash.addData(QByteArrayView(block.constData(), count));
        left -= count;
    }
    QFile sha1(file.fileName() + QLatin1String(".sha1"));
    if (!sha1.open(QIODevice::WriteOnly) || sha1.write(hash.result().toHex()) != 40)
        qFatal("cannot write %s", qPrintable(sha1.fileName()));
    input.files << file.fileName() << sha1.fileName();
    input.items << Tavlo::FileTaskItem(sha1.fileName(), QStringLiteral("%1/") + name + QLatin1String(".sha1"));
}

double runDownloader(const Input &input, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    LumoUpdater::LocalFileDownloader downloader;
    for (Tavlo::FileTaskItem item : input.items) {
        item.insert(Tavlo::TargetRole, item.value(Tavlo::TargetRole).toString().arg(target));
        downloader.addFileItem(item);
    }
    int registered = 0;
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::registerFile, [&registered] { ++registered; });
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadCompleted, &loop, [&] { ok = true; loop.quit(); });
    QObject::connect(&downloader, &LumoUpdater::FileDownloader::downloadAborted, &loop,
                     [&](Tavlo::JobError, const QString &text) {
                         std::fprintf(stderr, "download aborted: %s\n", qPrintable(text));
                         loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    downloader.download(LumoUpdater::FileDownloader::Sha1);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok || registered != input.items.size())
        qFatal("download of %s failed", qPrintable(input.name));
    return seconds;
}

double runPeer(const Input &input, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QStringList copies;
    for (const QString &file : input.files) {
        if (!file.endsWith(QLatin1String(".sha1")))
            copies << target + QLatin1Char('/') + QFileInfo(file).fileName();
    }
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.setStandardOutputFile(QProcess::nullDevice());
    cp.start(QLatin1String("cp"), QStringList(input.files) << target);
    QProcess sha1sum;
    sha1sum.setStandardOutputFile(QProcess::nullDevice());
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        qFatal("cp failed");
    sha1sum.start(QLatin1String("sha1sum"), copies);
    if (!sha1sum.waitForFinished(-1) || sha1sum.exitCode() != 0)
        qFatal("sha1sum failed");
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QLatin1String("source"));
    QDir().mkpath(source + QLatin1String("/small"));
    QDir().mkpath(source + QLatin1String("/large"));

    Input small { QLatin1String("small_files"), {}, {} };
    for (int i = 0; i < 1000; ++i)
        writeArchive(source + QLatin1String("/small"), QString::fromLatin1("f%1.7z").arg(i), 64 * 1024, small);
    Input large { QLatin1String("large_file"), {}, {} };
    writeArchive(source + QLatin1String("/large"), QLatin1String("large.7z"), qint64(1) << 30, large);

    for (const Input *input : { &small, &large }) {
        double ours = 1e9;
        double peer = 1e9;
        for (int round = 0; round < 3; ++round) {
            peer = qMin(peer, runPeer(*input, dir.filePath(QLatin1String("peer"))));
            ours = qMin(ours, runDownloader(*input, dir.filePath(QLatin1String("ours"))));
        }
        const QByteArray name = input->name.toLatin1();
        std::printf("%s_filedownloader: %.3f s\n", name.constData(), ours);
        std::printf("%s_cp_sha1sum: %.3f s\n", name.constData(), peer);
        std::printf("%s_ratio: %.2f x\n", name.constData(), ours / peer);
    }
    return 0;
}
