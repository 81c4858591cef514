/*
 * Writes a tree of package folders from fixed seeds, then runs a command of ours and a peer's
 * script in turn and collects the results in pairs. PackageSource drives it: its sizes are read
 * from the environment on construction, write() sets the paths and fills the tree, and alternate()
 * passes those paths to the peer, so write() has to succeed first.
 */
#ifndef TAVLO_BENCH_PACKAGETREE_H
#define TAVLO_BENCH_PACKAGETREE_H

// Package directories for the generator benchmarks: per package a meta
// folder with package.xml and a data folder, three quarters of it text.

#include "benchutils.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace Bench {

// Creates missing parent folders first, so callers need not make meta, data or lib themselves.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray randomContent(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    // The seed changes only the low 32 bits, so the upper half of the constant remains and the
    // state cannot start at zero, where the shifts would hold it.
    quint64 state = 0x9E3779B97F4A7C15ull ^ seed;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // A full step per byte, keeping bits 24 to 31, so a byte can take any of the 256 values.
        data[i] = char(state >> 24);
    }
    return data;
}

inline QString packageDirectory(const QString &root, int index)
{
    // Four digits are a minimum: 7 gives package0007, 12345 gives package12345.
    return root + QStringLiteral("/package%1").arg(index, 4, 10, QLatin1Char('0'));
}

// Replaces an existing package.xml, so another call changes the version and leaves the data alone.
// The version is inserted unescaped and has to be valid XML text.
inline bool writePackageXml(const QString &packageDir, const QByteArray &version)
{
    return writeFile(packageDir + QStringLiteral("/meta/package.xml"),
        "<Package><Version>" + version + "</Version><ReleaseDate>2024-05-01</ReleaseDate></Package>");
}

// Per package: lib/ with three text files and one incompressible file, and
// two loose text files and one loose incompressible file beside it.
inline bool writePackages(const QString &root, int packages, qint64 totalBytes)
{
    // An eighth of a package, rounded down; packages must not be zero. The lib texts take 3 * 1.5
    // units, the loose texts 2 * 0.75 and the two blobs 1 each: 6 of 8 units are text. The
    // defaults give 1073741824 / 1000 / 8 = 134217 bytes.
    const int unit = int(totalBytes / packages / 8);
    for (int i = 0; i < packages; ++i) {
        const QString dir = packageDirectory(root, i);
        const QString data = dir + QStringLiteral("/data");
        // Sets 16 seeds aside per package and uses seven, so files share none: package 0 takes 0
        // to 6, package 1 takes 16 to 22.
        const quint32 seed = quint32(i) * 16;
        bool ok = writePackageXml(dir, "1.0");
        for (int f = 0; f < 3; ++f)
            ok = ok && writeFile(data + QStringLiteral("/lib/part%1.txt").arg(f), textContent(unit * 2 - unit / 2, seed + f));
        ok = ok && writeFile(data + QStringLiteral("/lib/blob.bin"), randomContent(unit, seed + 3))
            && writeFile(data + QStringLiteral("/readme.txt"), textContent(unit / 2 + unit / 4, seed + 4))
            && writeFile(data + QStringLiteral("/notes.txt"), textContent(unit / 2 + unit / 4, seed + 5))
            && writeFile(data + QStringLiteral("/asset.bin"), randomContent(unit, seed + 6));
        if (!ok)
            return false;
    }
    return true;
}

inline int settingFromEnvironment(const char *name, int fallback)
{
    // An unset or unreadable variable reads as 0 and so gets the fallback, as do zero and negative
    // values.
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

// BENCH_PACKAGES package directories (default 1,000) holding BENCH_DATA_MIB
// (default 1,024 MiB) under temp/packages, and the peer's script beside them.
struct PackageSource
{
    int packages = settingFromEnvironment("BENCH_PACKAGES", 1000);
    // Widened before multiplying: 2048 MiB would already overflow an int.
    qint64 dataBytes = qint64(settingFromEnvironment("BENCH_DATA_MIB", 1024)) * 1024 * 1024;
    QString directory;
    QString script;

    bool write(const QTemporaryDir &temp, const char *peerScript)
    {
        directory = temp.filePath(QStringLiteral("packages"));
        script = temp.filePath(QStringLiteral("peer.sh"));
        return temp.isValid() && writePackages(directory, packages, dataBytes)
            && writeFile(script, peerScript);
    }

    // Alternating pairs: ours writes into temp/oursN, the peer's script
    // into temp/peerN; both are removed after each pair.
    Pairs alternate(const QTemporaryDir &temp, int runs,
                    const std::function<QStringList(const QString &output)> &ours) const
    {
        Pairs pairs;
        for (int i = 0; i < runs; ++i) {
            const QString oursDir = temp.filePath(QStringLiteral("ours%1").arg(i));
            const QString peerDir = temp.filePath(QStringLiteral("peer%1").arg(i));
            const Run oursRun = runProcess(ours(oursDir));
            const Run peerRun = runProcess({ QStringLiteral("bash"), script, directory, peerDir });
            pairs.add(oursRun, peerRun);
            // Removed inside the loop, so that the disk holds the output of one pair at a time.
            QDir(oursDir).removeRecursively();
            QDir(peerDir).removeRecursively();
        }
        return pairs;
    }

    void printSize(const QString &name) const
    {
        print(name + QStringLiteral("_packages"), packages, "packages");
        // The size asked for; rounding in writePackages can make the files slightly smaller.
        print(name + QStringLiteral("_data"), double(dataBytes) / (1024 * 1024), "MiB");
    }
};

} // namespace Bench

#endif
