// Extracts 20 component archives with the Extract operation on the
// concurrent runner, then the same archives with bsdtar one after another
// and in parallel through xargs -P, and prints the times and both ratios.

#include "concurrentoperationrunner.h"
#include "extractarchiveoperation.h"

#include <archive.h>
#include <archive_entry.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cstdio>
#include <memory>
#include <vector>

using LumoUpdater::UpdateOperation;
using Tavlo::ConcurrentOperationRunner;
using Tavlo::ExtractArchiveOperation;

namespace {

const int Components = 20;
const int FilesPerComponent = 400;

QByteArray content(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = 2463534242u ^ (seed * 2654435761u);
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        data[i] = "abcdefgh ijklmnop\n"[state % 18];
    }
    return data;
}

// One tar.gz per component: files in a few directories, like a library.
bool writeComponent(const QString &fileName, int component)
{
    archive *a = archive_write_new();
    bool ok = archive_write_set_format_pax_restricted(a) == ARCHIVE_OK
        && archive_write_add_filter_gzip(a) == ARCHIVE_OK
        && archive_write_open_filename(a, QFile::encodeName(fileName).constData()) == ARCHIVE_OK;
    for (int i = 0; ok && i < FilesPerComponent; ++i) {
        const QByteArray path = QString::asprintf("c%d/d%d/f%d.txt", component, i / 50, i).toUtf8();
        const QByteArray data = content(1000 + (i % 9) * 700, quint32(component * 10000 + i));
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, data.size());
        ok = archive_write_header(a, entry) == ARCHIVE_OK
            && archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

double extractWithRunner(const QStringList &archives, const QString &root, bool *ok)
{
    std::vector<std::unique_ptr<ExtractArchiveOperation>> owned;
    ConcurrentOperationRunner::Operations operations;
    for (int i = 0; i < archives.size(); ++i) {
        owned.emplace_back(new ExtractArchiveOperation);
        owned.back()->setArguments({ archives.at(i), root + QStringLiteral("/t%1").arg(i) });
        operations.append(owned.back().get());
    }
    QElapsedTimer timer;
    timer.start();
    ConcurrentOperationRunner runner(&operations, UpdateOperation::Backup);
    runner.setMaxThreadCount(0);
    runner.run();
    runner.setType(UpdateOperation::Perform);
    *ok = !runner.run().values().contains(false);
    return double(timer.nsecsElapsed()) / 1e6;
}

double runShell(const QString &script, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script });
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Archive i goes to <root>/t<i>, as for the operations.
QString bsdtarScript(const QString &bsdtar, const QStringList &archives, const QString &root,
                     int parallel)
{
    QString lines;
    for (int i = 0; i < archives.size(); ++i)
        lines += QStringLiteral("%1 %2\n").arg(i).arg(archives.at(i));
    const QString each = QStringLiteral("mkdir -p %1/t$0 && %2 -xf $1 -C %1/t$0").arg(root, bsdtar);
    return QStringLiteral("printf '%1' | xargs -P %2 -L 1 sh -c '%3'")
        .arg(lines, QString::number(parallel), each);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The step tracers would otherwise print every operation.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.*=false"));
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QStringList archives;
    for (int i = 0; i < Components; ++i) {
        const QString fileName = dir.filePath(QStringLiteral("c%1.tar.gz").arg(i));
        if (!writeComponent(fileName, i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        archives.append(fileName);
    }

    const int threads = QThread::idealThreadCount();
    bool ok = false;
    const double operations = extractWithRunner(archives, dir.filePath(QStringLiteral("ops")), &ok);
    if (!ok)
        return 1;
    std::printf("extract_operation_parallel_%dx%d: %.1f ms\n", Components, FilesPerComponent, operations);
    std::printf("extract_operation_threads: %d threads\n", threads);
    if (bsdtar.isEmpty()) {
        std::printf("bsdtar: not found\n");
        return 0;
    }

    const double sequential = runShell(bsdtarScript(bsdtar, archives,
        dir.filePath(QStringLiteral("seq")), 1), &ok);
    if (!ok)
        return 1;
    const double parallel = runShell(bsdtarScript(bsdtar, archives,
        dir.filePath(QStringLiteral("par")), threads), &ok);
    if (!ok)
        return 1;
    std::printf("bsdtar_sequential: %.1f ms\n", sequential);
    std::printf("bsdtar_parallel_xargs: %.1f ms\n", parallel);
    std::printf("extract_operation_vs_bsdtar_sequential: %.2f ratio\n", operations / sequential);
    std::printf("extract_operation_vs_bsdtar_parallel: %.2f ratio\n", operations / parallel);
    return 0;
}
