// Generates a repository from package directories (BENCH_PACKAGES, default
// 1,000, holding BENCH_DATA_MIB, default 1,024 MiB) with the installed
// repository-generator, against a shell script doing the same work with
// bsdtar (data and meta archives), sha1sum and a written Updates.xml. Then
// times a united run that regenerates one package against the united run
// that wrote the repository. Each run is a fresh process; pairs alternate
// and medians are printed.

#include "benchutils.h"
#include "packagetree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

const char PeerScript[] = R"(set -e
packages=$1; out=$2; meta=$out.meta
mkdir -p "$out" "$meta"
xml=$meta/Updates.xml
printf '<Updates>\n <ApplicationName>{AnyApplication}</ApplicationName>\n <ApplicationVersion>1.0.0</ApplicationVersion>\n <Checksum>true</Checksum>\n' > "$xml"
for p in "$packages"/*/; do
    p=${p%/}; n=${p##*/}; d=$p/data; t=$out/$n
    v=$(sed -n 's:.*<Version>\([^<]*\)</Version>.*:\1:p' "$p/meta/package.xml")
    r=$(sed -n 's:.*<ReleaseDate>\([^<]*\)</ReleaseDate>.*:\1:p' "$p/meta/package.xml")
    mkdir -p "$t" "$meta/$n"
    loose=(); archives=()
    for e in "$d"/*; do
        [ -e "$e" ] || continue
        b=${e##*/}
        if [ -d "$e" ]; then
            bsdtar --format 7zip --options 7zip:compression-level=5 -cf "$t/$v$b.7z" -C "$d" "$b"
            archives+=("$b.7z")
        else
            loose+=("$b")
        fi
    done
    if [ ${#loose[@]} -gt 0 ]; then
        bsdtar --format 7zip --options 7zip:compression-level=5 -cf "$t/${v}content.7z" -C "$d" "${loose[@]}"
        archives+=("content.7z")
    fi
    compressed=0
    for a in "$t"/*.7z; do
        h=$(sha1sum "$a"); printf '%s' "${h%% *}" > "$a.sha1"
        compressed=$((compressed + $(stat -c %s "$a")))
    done
    uncompressed=$(du -sb "$d" | cut -f1)
    for m in "$p"/meta/*; do
        [ "${m##*/}" = package.xml ] || cp -r "$m" "$meta/$n/"
    done
    bsdtar --format 7zip -cf "$t/${v}meta.7z" -C "$meta" "$n"
    h=$(sha1sum "$t/${v}meta.7z")
    list=$(IFS=,; echo "${archives[*]}")
    printf ' <PackageUpdate>\n  <Name>%s</Name>\n  <DisplayName>%s</DisplayName>\n  <Version>%s</Version>\n  <ReleaseDate>%s</ReleaseDate>\n  <DownloadableArchives>%s</DownloadableArchives>\n  <UpdateFile CompressedSize="%s" UncompressedSize="%s" OS="Any"/>\n  <SHA1>%s</SHA1>\n </PackageUpdate>\n' \
        "$n" "$n" "$v" "$r" "$list" "$compressed" "$uncompressed" "${h%% *}" >> "$xml"
done
printf '</Updates>\n' >> "$xml"
mv "$xml" "$out/Updates.xml"
rm -rf "$meta"
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!Bench::haveTools({ "bsdtar", "sha1sum", "bash", "du", "stat", "sed" }))
        return 1;

    const int runs = Bench::runsFromEnvironment(3);
    const QString tool = QStringLiteral(TAVLO_REPOSITORY_GENERATOR);

    QTemporaryDir temp;
    Bench::PackageSource source;
    if (!source.write(temp, PeerScript))
        return 1;
    const Bench::Pairs generate = source.alternate(temp, runs, [&](const QString &output) {
        return QStringList{ tool, QStringLiteral("-p"), source.directory, output };
    });
    source.printSize(QStringLiteral("generate"));
    generate.printTime(QStringLiteral("generate"), QStringLiteral("bsdtar_sha1sum"));
    generate.printCpu(QStringLiteral("generate"), QStringLiteral("bsdtar_sha1sum"));

    // The full united run against the one that follows it with the first
    // package at a new version; the version goes back for the next pair.
    const QString changed = Bench::packageDirectory(source.directory, 0);
    const QString changedName = QFileInfo(changed).fileName();
    Bench::Pairs unite;
    for (int i = 0; i < runs; ++i) {
        const QString repository = temp.filePath(QStringLiteral("united%1").arg(i));
        const Bench::Run full = Bench::runProcess({ tool, QStringLiteral("-p"), source.directory,
            QStringLiteral("--unite-metadata"), repository });
        const bool bumped = Bench::writePackageXml(changed, "2.0");
        Bench::Run one = Bench::runProcess({ tool, QStringLiteral("-p"), source.directory, QStringLiteral("-i"),
            changedName, QStringLiteral("--unite-metadata"), repository });
        one.ok = one.ok && bumped
            && QFileInfo::exists(repository + QLatin1Char('/') + changedName + QStringLiteral("/2.0content.7z"));
        Bench::writePackageXml(changed, "1.0");
        unite.add(one, full);
        QDir(repository).removeRecursively();
    }
    QDir(source.directory).removeRecursively();
    unite.printTime(QStringLiteral("unite_one"), QStringLiteral("full"));
    return generate.ok && unite.ok ? 0 : 1;
}
