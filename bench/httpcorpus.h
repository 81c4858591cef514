#ifndef TAVLO_BENCH_HTTPCORPUS_H
#define TAVLO_BENCH_HTTPCORPUS_H

// The repository that the benchmarks installing from nginx share: many
// default components, each with one archive of the same random block under a
// path of its own.

#include "repositorybuilder.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>

namespace Bench {

inline QString packageName(int index)
{
    return QStringLiteral("bench.p%1").arg(index, 3, 10, QLatin1Char('0'));
}

// Every archive holds the same random block under its own path and a small
// file of its own, so that no two extractions write the same file; and
// smallFiles files of a kibibyte from the block, 32 to a folder, as an SDK
// has many.
inline bool writeRepository(const QString &directory, int components, qint64 bytesEach, QString *error,
                            const QString &archiveName = QStringLiteral("content.tar"), int smallFiles = 0)
{
    QByteArray block(bytesEach, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                          block.size() / 4);
    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    for (int i = 0; i < components; ++i) {
        TestSupport::RepositoryPackage package;
        package.name = packageName(i);
        package.displayName = package.name;
        package.isDefault = true;
        TestSupport::RepositoryArchive archive;
        archive.name = archiveName;
        archive.files = { { QStringLiteral("data/%1/block.bin").arg(package.name), block, 0644, {} },
                          { QStringLiteral("data/%1/name.txt").arg(package.name),
                            package.name.toUtf8(), 0644, {} } };
        for (int k = 0; k < smallFiles; ++k) {
            archive.files.append({ QStringLiteral("data/%1/files/%2/file%3.bin").arg(package.name).arg(k / 32).arg(k),
                                   block.mid((qsizetype(k) * 1024) % qMax<qsizetype>(1, block.size() - 1024), 1024),
                                   0644, {} });
        }
        package.archives = { archive };
        spec.packages.append(package);
    }
    return TestSupport::RepositoryBuilder::write(spec, directory, error);
}

// curl's configuration for one pass: every URL with its flat output name.
inline bool writeCurlConfig(const QString &path, const QString &base, int components,
                            const QString &suffix, const QString &archiveName = QStringLiteral("content.tar"))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < components; ++i) {
        const QString name = packageName(i);
        file.write(QStringLiteral("url = \"%1/%2/1.0.0%4%3\"\noutput = \"%2-%4%3\"\n")
                       .arg(base, name, suffix, archiveName).toUtf8());
    }
    return true;
}

} // namespace Bench

#endif // TAVLO_BENCH_HTTPCORPUS_H
