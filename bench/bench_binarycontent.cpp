// Finding and reading a binary content behind 1 GiB (BENCH_LARGE_MIB) against
// behind 1 MiB of code, both prefixes written out in full, and reading a large
// installer:// resource against cat of a plain file (ours / peer).
#include "binarycontent.h"
#include "binaryformatenginehandler.h"
#include "errors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <algorithm>
#include <functional>

using namespace Tavlo;

namespace {

const qint64 MiB = 1024 * 1024;

void print(const char *name, double value, const char *unit)
{
    QTextStream(stdout) << name << ": " << QString::number(value, 'f', 3) << ' ' << unit << Qt::endl;
}

bool writePatternTo(QFile *file, qint64 size)
{
    QByteArray chunk(MiB, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 31 + (i >> 12));
    for (qint64 written = 0; written < size; written += chunk.size()) {
        if (file->write(chunk.constData(), qMin<qint64>(chunk.size(), size - written)) < 0)
            return false;
    }
    return true;
}

bool writePattern(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && writePatternTo(&file, size);
}

// A content with the meta resource, a few operations and one collection that
// holds the archive; the prefix stands for the program code.
bool writeInstaller(const QString &path, qint64 prefix, const QString &meta, const QString &archive)
{
    QFile out(path);
    // The prefix is written, not left as a hole: a real program's bytes.
    if (!out.open(QIODevice::WriteOnly) || !writePatternTo(&out, prefix))
        return false;
    ResourceCollectionManager manager;
    ResourceCollection metaCollection("QResources");
    metaCollection.appendResource(QSharedPointer<Resource>(new Resource(meta)));
    ResourceCollection packages("org.example.sdk");
    packages.appendResource(QSharedPointer<Resource>(new Resource(archive, QByteArray("content.7z"))));
    manager.insertCollection(metaCollection);
    manager.insertCollection(packages);
    QList<OperationBlob> operations;
    for (int i = 0; i < 50; ++i)
        operations.append(OperationBlob("Mkdir", QString("<operation>%1</operation>").arg(i)));
    BinaryContent::writeBinaryContent(&out, operations, manager, BinaryContent::InstallerMarker,
                                      BinaryContent::BinaryCookie);
    return true;
}

double millisecondsPerRead(const QString &path, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QList<OperationBlob> operations;
        ResourceCollectionManager manager;
        qint64 marker = 0;
        BinaryContent::readBinaryContent(&file, &operations, &manager, &marker,
                                         BinaryContent::BinaryCookie);
    }
    return timer.nsecsElapsed() / 1e6 / rounds;
}

double secondsFor(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString meta = dir.filePath("meta");
    const QString archive = dir.filePath("archive");
    const qint64 archiveSize = 256 * MiB;
    if (!dir.isValid() || !writePattern(meta, 64 * 1024) || !writePattern(archive, archiveSize)) {
        QTextStream(stderr) << "cannot write the fixtures" << Qt::endl;
        return 1;
    }

    try {
        const int largeMiB = qEnvironmentVariableIntValue("BENCH_LARGE_MIB") > 0
            ? qEnvironmentVariableIntValue("BENCH_LARGE_MIB") : 1024;
        const QString large = dir.filePath("large-installer");
        const QString small = dir.filePath("small-installer");
        if (!writeInstaller(large, largeMiB * MiB, meta, archive)
            || !writeInstaller(small, MiB, meta, archive)) {
            QTextStream(stderr) << "cannot write the installers" << Qt::endl;
            return 1;
        }
        QFile::remove(archive);
        const int rounds = 200;
        millisecondsPerRead(small, 10);
        const double largeMs = millisecondsPerRead(large, rounds);
        const double smallMs = millisecondsPerRead(small, rounds);
        print(qPrintable(QString("read_content_behind_%1mib").arg(largeMiB)), largeMs, "ms");
        print("read_content_behind_1mib", smallMs, "ms");
        print(qPrintable(QString("read_content_ratio_%1mib_vs_1mib").arg(largeMiB)), largeMs / smallMs,
              "x (large / small)");
        print("read_content_runs", rounds, "runs");

        // The archive as a slice of the small installer, against cat of the
        // same bytes from a plain file.
        QFile in(small);
        in.open(QIODevice::ReadOnly);
        ResourceCollectionManager manager;
        BinaryContent::readBinaryContent(&in, nullptr, &manager, nullptr, BinaryContent::BinaryCookie);
        BinaryFormatEngineHandler::instance()->registerResources(manager.collections());
        const QString plain = dir.filePath("plain");
        if (!writePattern(plain, archiveSize))
            return 1;

        auto readResource = [] {
            QFile file("installer://org.example.sdk/content.7z");
            file.open(QIODevice::ReadOnly);
            QByteArray buffer(256 * 1024, '\0');
            while (file.read(buffer.data(), buffer.size()) > 0) { }
        };
        auto runCat = [&plain] {
            QProcess::execute("sh", { "-c", QString("cat '%1' > /dev/null").arg(plain) });
        };
        runCat();
        readResource();
        // Alternating runs, medians of the times.
        const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0
            ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3;
        QList<double> resourceTimes;
        QList<double> catTimes;
        for (int i = 0; i < runs; ++i) {
            resourceTimes.append(secondsFor(readResource));
            catTimes.append(secondsFor(runCat));
        }
        std::sort(resourceTimes.begin(), resourceTimes.end());
        std::sort(catTimes.begin(), catTimes.end());
        const double resourceSeconds = resourceTimes.at(runs / 2);
        const double catSeconds = catTimes.at(runs / 2);
        const double mib = double(archiveSize) / MiB;
        print("installer_resource_read", mib / resourceSeconds, "MiB/s");
        print("cat_plain_file_read", mib / catSeconds, "MiB/s");
        print("installer_resource_vs_cat_ratio", resourceSeconds / catSeconds, "x (ours / peer, time)");
        print("installer_resource_vs_cat_runs", runs, "runs");
    } catch (const Error &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
