// bench_placementclaims [paths...]
// The memory that the placement claims of one run hold for each placed path
// (default rows: 100000 and 500000 paths), against a sorted map of the
// absolute path strings to the component's name, the plain form of such
// claims, filled in the same process from the same paths. Paths look like an
// SDK's: 142 files to a component, 16 to a folder, each claimed twice as an
// extraction does (as named, then as resolved). Prints the heap's growth
// (malloc's count of bytes in use) and the resident size's, divided by the
// paths, and the time per claim.

#include "benchutils.h"
#include "placementclaims.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <map>
#include <memory>

namespace {

const int FilesPerComponent = 142;
const int FilesPerFolder = 16;

QString rootPath()
{
    return QStringLiteral("/home/developer/TavloSDK/6.4.2");
}

QString ownerOf(qint64 index)
{
    return QStringLiteral("tavlo.sdk.component%1").arg(index / FilesPerComponent, 4, 10, QLatin1Char('0'));
}

// Below the root, as an archive names it.
QString relativePath(qint64 index)
{
    const qint64 component = index / FilesPerComponent;
    const qint64 folder = index / FilesPerFolder;
    return QStringLiteral("gcc_64/include/Component%1/private/module%2/source_file_%3_p.h")
        .arg(component, 4, 10, QLatin1Char('0'))
        .arg(folder % 1000)
        .arg(index);
}

quint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return quint64(info.uordblks) + quint64(info.hblkhd);
}

quint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toULongLong() * quint64(sysconf(_SC_PAGESIZE)) : 0;
}

struct Figures
{
    double heapPerPath = 0;
    double residentPerPath = 0;
    double nsPerClaim = 0;
};

// Claims count paths with claim(path, owner), twice each, and measures what
// stays held by the time the last one is in; release frees it after.
template<typename Claim, typename Release>
Figures measure(qint64 count, Claim claim, Release release)
{
    // The owners' names exist once each, as the extractions' do.
    QStringList owners;
    for (qint64 i = 0; i < count; i += FilesPerComponent)
        owners.append(ownerOf(i));
    malloc_trim(0);
    const quint64 heapBefore = heapInUse();
    const quint64 residentBefore = residentBytes();
    const double start = Bench::nowMs();
    const QString root = rootPath() + QLatin1Char('/');
    for (qint64 i = 0; i < count; ++i) {
        const QString &owner = owners.at(qsizetype(i / FilesPerComponent));
        claim(root + relativePath(i), owner);
        claim(root + relativePath(i), owner);
    }
    const double elapsed = Bench::nowMs() - start;
    Figures figures;
    figures.heapPerPath = double(qint64(heapInUse() - heapBefore)) / double(count);
    figures.residentPerPath = double(qint64(residentBytes() - residentBefore)) / double(count);
    figures.nsPerClaim = elapsed * 1e6 / double(2 * count);
    release();
    malloc_trim(0);
    return figures;
}

void print(const QString &name, qint64 count, const Figures &figures)
{
    const QString row = name + QStringLiteral("_%1").arg(count);
    Bench::print(row + QStringLiteral("_heap"), figures.heapPerPath, "bytes per path");
    Bench::print(row + QStringLiteral("_resident"), figures.residentPerPath, "bytes per path");
    Bench::print(row + QStringLiteral("_claim"), figures.nsPerClaim, "ns");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<qint64> counts;
    for (const QString &argument : app.arguments().mid(1))
        counts.append(argument.toLongLong());
    if (counts.isEmpty())
        counts = { 100000, 500000 };

    Bench::print(QStringLiteral("claims_path_length"),
                 double((rootPath() + QLatin1Char('/') + relativePath(counts.constFirst() / 2)).size()),
                 "characters");
    for (const qint64 count : std::as_const(counts)) {
        if (count <= 0) {
            std::fprintf(stderr, "usage: bench_placementclaims [paths...]\n");
            return 2;
        }
        // The first owner keeps a path, as the claims do.
        auto map = std::make_unique<std::map<QString, QString>>();
        const Figures before = measure(count, [&](const QString &path, const QString &owner) {
            map->emplace(path, owner);
        }, [&] { map.reset(); });
        print(QStringLiteral("claims_map_of_strings"), count, before);

        auto claims = std::make_unique<Tavlo::PlacementClaims>();
        auto run = std::make_unique<Tavlo::PlacementClaims::Run>(claims.get());
        const Figures after = measure(count, [&](const QString &path, const QString &owner) {
            claims->claim(path, owner);
        }, [&] {
            run.reset();
            claims.reset();
        });
        print(QStringLiteral("claims_tree_of_names"), count, after);
        Bench::print(QStringLiteral("claims_%1_heap_ratio").arg(count), after.heapPerPath / before.heapPerPath,
                     "tree / map");
    }
    return 0;
}
