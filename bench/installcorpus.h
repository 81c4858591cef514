/*
 * Builds a repository of a chosen size on disk, makes an installer whose configuration points at
 * it, and adds up what an extraction left behind. File contents come from a seeded generator, so
 * the same arguments give the same bytes. writeRepository has to finish before the installer runs,
 * since makeInstaller passes on only the repository's URL. extractedBytes finds the files by the
 * names writeRepository gives them, so the two have to change together.
 */
#ifndef TAVLO_BENCH_INSTALLCORPUS_H
#define TAVLO_BENCH_INSTALLCORPUS_H

// The installation benchmarks' corpus: a file:// repository of many default
// components, and an installer of it.

#include "benchutils.h"
#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QUrl>

namespace Bench {

// The folder must exist already. A short write counts as a failure.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that compress a little, like program files do: random words from a
// small alphabet, different for every seed.
inline QByteArray fileContent(qint64 size, quint64 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The + 1 gives seed 0 a state of 1: the shifts and xors below would hold a state of zero at
    // zero, and every byte would come out as '0'.
    quint64 state = seed * 0x9e3779b97f4a7c15ull + 1;
    char *data = bytes.data();
    for (qint64 i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        quint64 word = state;
        // One state fills eight bytes, lowest first, and the bound cuts the last group short: for
        // size 10 the second state writes only data[8] and data[9].
        for (qint64 j = i; j < qMin(size, i + 8); ++j) {
            // Six of eight bits are kept, giving characters 0x30 to 0x6f, so about a quarter can
            // be compressed away. For seed 0 the first state is 0x40822041: 0x41 & 0x3f is 1, and
            // the first byte is '1'.
            data[j] = char(word & 0x3f) + 0x30;
            word >>= 8;
        }
    }
    return bytes;
}

// One package at a time, so that the content never sits in memory whole;
// the package entries of every written Updates.xml are joined at the end.
inline bool writeRepository(const QString &directory, int components, qint64 totalBytes, const QString &archive,
                     QString *error)
{
    // components must not be zero. This division and the one per file round down: 1000 bytes over
    // 3 components give 333 each and 83 per file, 996 in all.
    const qint64 perComponent = totalBytes / components;
    const int filesPerComponent = 4;
    QByteArray entries;
    QByteArray head;
    for (int i = 0; i < components; ++i) {
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Bench SDK");
        TestSupport::RepositoryPackage package;
        package.name = QStringLiteral("bench.c%1").arg(i, 3, 10, QLatin1Char('0'));
        package.displayName = package.name;
        package.isDefault = true;
        TestSupport::RepositoryArchive content;
        content.name = archive;
        for (int f = 0; f < filesPerComponent; ++f) {
            TestSupport::RepositoryFile file;
            file.path = QStringLiteral("%1/file%2.bin").arg(package.name).arg(f);
            // The seed numbers the files across the whole repository, so no two share one: file 1
            // of component 2 gets 2 * 4 + 1 = 9.
            file.data = fileContent(perComponent / filesPerComponent, quint64(i) * filesPerComponent + f);
            content.files.append(file);
        }
        package.archives = { content };
        spec.packages = { package };
        if (!TestSupport::RepositoryBuilder::write(spec, directory, error))
            return false;
        // Each call of the builder knows one package only, so its entry has to be collected before
        // the next round writes to the same folder.
        QFile updates(directory + QLatin1String("/Updates.xml"));
        if (!updates.open(QIODevice::ReadOnly))
            return false;
        const QByteArray xml = updates.readAll();
        const qsizetype from = xml.indexOf("<PackageUpdate>");
        const qsizetype to = xml.lastIndexOf("</PackageUpdate>");
        if (from < 0 || to < 0)
            return false;
        if (head.isEmpty())
            head = xml.left(from);
        entries += xml.mid(from, to + qstrlen("</PackageUpdate>") - from) + '\n';
    }
    return writeFile(directory + QLatin1String("/Updates.xml"), head + entries + "</Updates>\n");
}

// An installer of the repository made from the base program.
inline bool makeInstaller(const QString &work, const QString &repository, const QString &base,
                          QString *installer)
{
    const QString config = work + QLatin1String("/installer/installer-config");
    QDir().mkpath(config);
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Installer>\n<Name>Bench SDK</Name>\n<Version>1.0.0</Version>\n"
                           "<TargetDir>@HomeDir@/BenchSDK</TargetDir>\n<RemoteRepositories><Repository><Url>"
                           + QUrl::fromLocalFile(repository).toEncoded()
                           + "</Url></Repository></RemoteRepositories>\n</Installer>\n";
    // rcc resolves the listed file against the folder of the .qrc, so bench.qrc has to lie beside
    // installer-config.
    const QString qrc = work + QLatin1String("/installer/bench.qrc");
    if (!writeFile(config + QLatin1String("/config.xml"), xml)
        || !writeFile(qrc, "<RCC><qresource prefix=\"/\"><file>installer-config/config.xml</file></qresource></RCC>\n")) {
        return false;
    }
    const QString rcc = work + QLatin1String("/installer/bench.rcc");
    *installer = work + QLatin1String("/bench-installer");
    // The second tool reads the file the first one writes, so it runs only after a success.
    // *installer is already set, even if a tool fails.
    return Bench::runProcess({ QStringLiteral(TAVLO_RCC), QStringLiteral("--binary"), qrc, QStringLiteral("-o"), rcc }).ok
        && Bench::runProcess({ QStringLiteral(TAVLO_MAKE_INSTALLER), base, *installer, rcc }).ok;
}

// The size of every component's files below target.
inline qint64 extractedBytes(const QString &target)
{
    qint64 bytes = 0;
    QDirIterator it(target, { QStringLiteral("file*.bin") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace Bench

#endif // TAVLO_BENCH_INSTALLCORPUS_H
