// Writes an offline installer holding BENCH_DATA_MIB (default 1,024) MiB of
// package archives against `cat base archives... > out`, and compiles a
// metadata directory of BENCH_FILES (default 5,000) files into a binary
// resource against Qt's resource compiler run as a process. Each run is a
// fresh process; pairs alternate (BENCH_RUNS, default 3) and medians are
// printed.

#include "binarycreator.h"
#include "errors.h"
#include "resourcewriter.h"

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

// The peer binary is given by its full path and is looked for only before the second half of main,
// so a machine without it still gets the assembly figures.
const char scRcc[] = "/usr/lib/qt6/libexec/rcc";
// Size of each archive but the last, which takes what is left: 150 MiB of data become archives of
// 64, 64 and 22 MiB.
const int scArchiveMiB = 64;

// Missing parent folders are made first, so callers may name a file in a folder that does not
// exist yet. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Incompressible, as packed archives are.
bool writeRandomFile(const QString &path, qint64 size, quint64 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Left uninitialized because the loop below fills all 1 MiB of it before the first write.
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The generator's state must not be zero, since shifts and xors would then yield only zeros;
    // the small seeds passed in main cannot cancel the constant. The state runs on from block to
    // block, so a file does not repeat its first MiB.
    quint64 state = 0x9E3779B97F4A7C15ull ^ seed;
    for (qint64 written = 0; written < size; written += block.size()) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (int i = 0; i < block.size() / 8; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        // Cuts the last block to size: 2.5 MiB are written as 1, 1 and 0.5 MiB.
        const qint64 part = qMin<qint64>(block.size(), size - written);
        if (file.write(block.constData(), part) != part)
            return false;
    }
    return true;
}

// Child: assemble <base> <output> <archive>...
int assembleChild(const QStringList &args)
{
    TavloTools::Input input;
    input.templatePath = args.at(0);
    input.outputPath = args.at(1);
    // Archives start at the third argument, so the first one is named package2. The number only
    // has to keep the names apart.
    for (int i = 2; i < args.size(); ++i) {
        TavloTools::PackageInfo info;
        info.name = QStringLiteral("package%1").arg(i);
        info.copiedFiles = QStringList { args.at(i) };
        input.packageInfos.append(info);
    }
    // The base binary serves twice: as the template of the output and as the one resource in the
    // collection.
    Tavlo::ResourceCollection resources("QResources");
    resources.appendResource(QSharedPointer<Tavlo::Resource>::create(args.at(0)));
    input.collections.insertCollection(resources);
    // An exception becomes a message and exit status 1, as the parent process can see only how the
    // child ended.
    try {
        return TavloTools::assemble(input, TavloTools::BinaryCreatorArgs());
    } catch (const Tavlo::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}

// Child: compile <project.qrc> <output>
int compileChild(const QStringList &args)
{
    QString error;
    if (!TavloTools::compileResourceProject(args.at(0), args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

// Plays three roles. Started without a role word it is the parent, which writes the data and times
// the runs; for our side of each pair it starts itself again with "assemble" or "compile", so that
// the work is measured in a process of its own.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.*.debug=false"));
    QStringList args = app.arguments();
    const QString self = args.takeFirst();
    // Role, base and output are the least that assembleChild reads; having no archives is allowed.
    // The children are sent off before the tool check and the data generation, which would
    // otherwise count in their time.
    if (args.value(0) == QLatin1String("assemble") && args.size() >= 3)
        return assembleChild(args.mid(1));
    if (args.value(0) == QLatin1String("compile") && args.size() == 3)
        return compileChild(args.mid(1));

    if (!Bench::haveTools({ "cat", "sh" }))
        return 1;
    const int runs = Bench::runsFromEnvironment(3);
    // An unset variable or one that is no number reads as 0 and so falls back to the default, as
    // does a negative value.
    const int dataMiB = qEnvironmentVariableIntValue("BENCH_DATA_MIB") > 0
        ? qEnvironmentVariableIntValue("BENCH_DATA_MIB") : 1024;
    const int fileCount = qEnvironmentVariableIntValue("BENCH_FILES") > 0
        ? qEnvironmentVariableIntValue("BENCH_FILES") : 5000;

    // Lies under the current folder, so that is the disk being measured. With the defaults it must
    // hold about 3,200 MiB at once: base 40, archives 1,024 and two outputs of some 1,064 each.
    QTemporaryDir dir(QDir::currentPath() + QLatin1String("/bench-installercreation-XXXXXX"));
    if (!dir.isValid())
        return 1;

    // The installer: a base of the size of a real one, then the archives.
    const QString base = dir.filePath(QStringLiteral("base"));
    if (!writeRandomFile(base, 40 << 20, 1))
        return 1;
    QStringList archives;
    for (int i = 0; i * scArchiveMiB < dataMiB; ++i) {
        const QString archive = dir.filePath(QStringLiteral("archive%1.7z").arg(i));
        // The seeds begin at 2 because the base has 1, so no two files hold the same bytes. The
        // size is widened before the shift, as an int of bytes would overflow from 2,048 MiB on.
        if (!writeRandomFile(archive, qint64(qMin(scArchiveMiB, dataMiB - i * scArchiveMiB)) << 20, i + 2))
            return 1;
        archives.append(archive);
    }
    const QString ours = dir.filePath(QStringLiteral("ours"));
    const QString peer = dir.filePath(QStringLiteral("peer"));
    // The shell gets the same files in the same order as our child. The quotes keep a path with
    // spaces in one piece.
    QString catCommand = QStringLiteral("cat");
    for (const QString &file : QStringList { base } + archives)
        catCommand += QStringLiteral(" '%1'").arg(file);
    catCommand += QStringLiteral(" > '%1'").arg(peer);
    Bench::Pairs assembly;
    for (int i = 0; i < runs; ++i) {
        const Bench::Run a = Bench::runProcess(QStringList { self, QStringLiteral("assemble"), base, ours } + archives);
        const Bench::Run b = Bench::runProcess({ QStringLiteral("sh"), QStringLiteral("-c"), catCommand });
        assembly.add(a, b);
        // Each round then creates its outputs anew instead of overwriting old ones, and the disk
        // never holds more than one pair.
        QFile::remove(ours);
        QFile::remove(peer);
    }
    for (const QString &archive : qAsConst(archives))
        QFile::remove(archive);
    Bench::print(QStringLiteral("offline_installer_data"), dataMiB, "MiB");
    assembly.printTime(QStringLiteral("offline_installer"), QStringLiteral("cat"));
    assembly.printCpu(QStringLiteral("offline_installer"), QStringLiteral("cat"));

    // The resource writer on a metadata directory.
    const QString meta = dir.filePath(QStringLiteral("meta"));
    for (int i = 0; i < fileCount; ++i) {
        // Ten files share a folder, and sizes cycle from 1 to 20 copies of a 34-byte line: file 37
        // is package3/37.xml with 18 copies, 612 bytes.
        const QString path = QStringLiteral("%1/package%2/%3.xml").arg(meta).arg(i / 10).arg(i);
        if (!writeFile(path, QByteArray("<Package><Name>p</Name></Package>\n").repeated(i % 20 + 1)))
            return 1;
    }
    const QString project = meta + QLatin1String("/project.qrc");
    QString error;
    // Written once, outside the timing; both compilers then read the same project file.
    if (!TavloTools::writeResourceProject(meta, project, &error))
        return 1;
    if (!QFileInfo::exists(QLatin1String(scRcc))) {
        std::fprintf(stderr, "%s is needed\n", scRcc);
        return 1;
    }
    Bench::Pairs writer;
    for (int i = 0; i < runs; ++i) {
        const Bench::Run a = Bench::runProcess({ self, QStringLiteral("compile"), project, ours });
        // Compression is switched off, so the peer's time holds none of it.
        const Bench::Run b = Bench::runProcess({ QLatin1String(scRcc), QStringLiteral("--binary"),
                                                 QStringLiteral("--no-compress"), QStringLiteral("-o"),
                                                 peer, project });
        writer.add(a, b);
    }
    Bench::print(QStringLiteral("resource_writer_files"), fileCount, "files");
    writer.printTime(QStringLiteral("resource_writer"), QStringLiteral("rcc"));
    writer.printCpu(QStringLiteral("resource_writer"), QStringLiteral("rcc"));
    // The figures are printed even when a run failed, so the exit status is what tells whether
    // they count.
    return assembly.ok && writer.ok ? 0 : 1;
}
