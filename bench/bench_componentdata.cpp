// Packs package directories (BENCH_PACKAGES, default 1,000, holding
// BENCH_DATA_MIB, default 1,024 MiB, of text and incompressible files) into
// 7z archives with .sha1 files, against a shell loop of bsdtar and sha1sum
// writing the same layout; then collects a 20,000-package repository
// (BENCH_REPOSITORY_PACKAGES) against one a tenth of its size. Each run is a
// fresh process; pairs alternate and medians are printed.

#include "componentdata.h"
#include "errors.h"
#include "packagecollection.h"

#include "benchutils.h"
#include "packagetree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

// The parent process prepares the inputs in a temporary directory and starts this executable again
// in a child mode for the runs of our side. For packing, Bench::PackageSource gets PeerScript as
// the peer, which gives each subdirectory its own archive, puts the loose files together in one
// content archive and writes each checksum without a newline. Collection has no outside peer: the
// child times itself, reports on standard output, and the large repository is set against the
// small one. A failed run does not stop the parent at once, but it makes the exit code 1.
const char PeerScript[] = R"(set -e
packages=$1; out=$2; v=1.0
for p in "$packages"/*/; do
    p=${p%/}; n=${p##*/}; d=$p/data; t=$out/$n
    mkdir -p "$t"
    loose=()
    for e in "$d"/*; do
        [ -e "$e" ] || continue
        b=${e##*/}
        if [ -d "$e" ]; then
            bsdtar --format 7zip --options 7zip:compression-level=5 -cf "$t/$v$b.7z" -C "$d" "$b"
        else
            loose+=("$b")
        fi
    done
    if [ ${#loose[@]} -gt 0 ]; then
        bsdtar --format 7zip --options 7zip:compression-level=5 -cf "$t/${v}content.7z" -C "$d" "${loose[@]}"
    fi
    for a in "$t"/*.7z; do
        h=$(sha1sum "$a"); printf '%s' "${h%% *}" > "$a.sha1"
    done
done
)";

bool writeRepository(const QString &root, int packages)
{
    QByteArray xml = "<Updates>\n<ApplicationName>{AnyApplication}</ApplicationName>\n"
                     "<ApplicationVersion>1.0.0</ApplicationVersion>\n";
    for (int i = 0; i < packages; ++i) {
        const QByteArray name = "org.sdk.package" + QByteArray::number(i);
        // The version here and the meta file name below both use i % 7 and must agree. Package 9
        // gets version 1.2, the file 1.2meta.7z and a dependency on package 4 (9 / 2), so
        // following the dependencies from a package halves the index until it reaches package 0.
        xml += " <PackageUpdate>\n  <Name>" + name + "</Name>\n  <DisplayName>" + name
            + "</DisplayName>\n  <Version>1." + QByteArray::number(i % 7) + "</Version>\n"
            "  <ReleaseDate>2024-05-01</ReleaseDate>\n  <Dependencies>org.sdk.package"
            + QByteArray::number(i / 2) + "</Dependencies>\n  <DownloadableArchives>content.7z,"
            "lib.7z</DownloadableArchives>\n  <SHA1>0123456789abcdef0123456789abcdef01234567</SHA1>\n"
            " </PackageUpdate>\n";
        // The call to arg() binds tighter than the plus signs, so it fills the last literal only
        // and a percent sign in the root path stays untouched.
        if (!Bench::writeFile(root + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral("/1.%1meta.7z")
                           .arg(i % 7), QByteArray()))
            return false;
    }
    return Bench::writeFile(root + QStringLiteral("/Updates.xml"), xml + "</Updates>\n");
}

int packChild(const QString &packages, const QString &output)
{
    // An error must not escape from a child. Turned into a message and exit code 1, it reaches the
    // parent as a failed run.
    try {
        QStringList filter;
        TavloTools::PackageInfoVector infos =
            TavloTools::createListOfPackages({ packages }, &filter, TavloTools::Exclude, {});
        TavloTools::copyComponentData({ packages }, output, &infos, QStringLiteral("7z"),
                                      Tavlo::AbstractArchive::Normal);
    } catch (const Tavlo::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

// Prints the milliseconds the collection took, start-up excluded.
int collectChild(const QString &repository)
{
    // The application object already exists at this point, and the elapsed time is read before the
    // package list is destroyed, so neither start-up nor clean-up counts.
    QElapsedTimer timer;
    timer.start();
    try {
        const TavloTools::PackageInfoVector packages =
            TavloTools::createListOfRepositoryPackages({ repository }, nullptr, TavloTools::Exclude);
        // collectOnce() splits this line at the space and expects exactly two fields, so the
        // format must change in both places together.
        std::printf("%.3f %lld\n", double(timer.nsecsElapsed()) / 1e6, qint64(packages.size()));
    } catch (const Tavlo::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

// The flag is only ever cleared here, so one variable can gather the outcome of many runs. Without
// usable output the result is 0 ms.
double collectOnce(const QString &self, const QString &repository, bool *ok)
{
    QProcess process;
    // Error text goes straight to the terminal, which keeps standard output free for the two
    // numbers.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(self, { QStringLiteral("--child-collect"), repository });
    // The -1 turns off the default limit of 30 seconds, which a large repository could exceed.
    const bool finished = process.waitForFinished(-1) && process.exitCode() == 0;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    *ok = *ok && finished && fields.size() == 2;
    return fields.value(0).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the child modes branch off, so that it holds in the children too.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=false"));
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child-pack"))
        return packChild(arguments.at(2), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--child-collect"))
        return collectChild(arguments.at(2));
    if (!Bench::haveTools({ "bsdtar", "sha1sum", "bash" }))
        return 1;

    const int repositoryPackages = Bench::settingFromEnvironment("BENCH_REPOSITORY_PACKAGES", 20000);
    const int runs = Bench::runsFromEnvironment(3);

    QTemporaryDir temp;
    Bench::PackageSource source;
    if (!source.write(temp, PeerScript))
        return 1;
    const Bench::Pairs pack = source.alternate(temp, runs, [&](const QString &output) {
        return QStringList{ app.applicationFilePath(), QStringLiteral("--child-pack"), source.directory, output };
    });
    // The collection part does not use the package data, which takes 1 GiB by default, so its
    // space is given back first.
    QDir(source.directory).removeRecursively();
    source.printSize(QStringLiteral("pack"));
    pack.printTime(QStringLiteral("pack"), QStringLiteral("bsdtar_sha1sum"));
    pack.printCpu(QStringLiteral("pack"), QStringLiteral("bsdtar_sha1sum"));

    const QString large = temp.filePath(QStringLiteral("large"));
    const QString small = temp.filePath(QStringLiteral("small"));
    if (!writeRepository(large, repositoryPackages) || !writeRepository(small, repositoryPackages / 10))
        return 1;
    bool collected = true;
    QList<double> largeMs;
    QList<double> smallMs;
    // Large and small runs take turns, so a slow drift of the machine weighs on both medians
    // alike.
    for (int i = 0; i < runs; ++i) {
        largeMs.append(collectOnce(app.applicationFilePath(), large, &collected));
        smallMs.append(collectOnce(app.applicationFilePath(), small, &collected));
    }
    const QString name = QStringLiteral("collect_%1").arg(repositoryPackages);
    Bench::print(name + QStringLiteral("_ours"), Bench::median(largeMs), "ms");
    Bench::print(QStringLiteral("collect_%1_ours").arg(repositoryPackages / 10), Bench::median(smallMs), "ms");
    // Time that grows linearly gives about 10 here, for example 500 ms against 50 ms, while
    // quadratic growth would tend towards 100. The test avoids a division by zero when failed runs
    // have left a median of 0.
    const double ratio = Bench::median(smallMs) > 0 ? Bench::median(largeMs) / Bench::median(smallMs) : 0;
    Bench::print(name + QStringLiteral("_ratio"), ratio, "x (ten times the packages)");
    Bench::print(name + QStringLiteral("_runs"), runs, "pairs");
    return pack.ok && collected ? 0 : 1;
}
