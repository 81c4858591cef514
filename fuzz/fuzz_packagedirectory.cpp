// Turns arbitrary bytes into a package directory and runs the repository
// generator on it: package.xml as a vendor writes it, and the folders and
// files beside it. Nothing may crash, hang or appear outside the run's own
// folders.
//
// Input: one byte of flags (bit 0: no per-component metadata, bit 1: united
// metadata), the package folder's name on the first line, then up to 32
// lines naming entries below it until an empty line (a trailing "/" makes a
// folder, "name -> target" a symbolic link, anything else a file holding its
// own name), then the bytes of meta/package.xml.

#include "errors.h"
#include "fuzzsetup.h"
#include "packagecollection.h"
#include "pathcomponent.h"
#include "repositorygen.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;
const QByteArray scSentinel = "left alone\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An entry the vendor's folder may hold: relative and below the package.
bool isInside(const QString &relative)
{
    const QString clean = QDir::cleanPath(relative);
    return !relative.isEmpty() && !QDir::isAbsolutePath(relative) && clean != QLatin1String("..")
        && !clean.startsWith(QLatin1String("../")) && !relative.contains(QChar(0));
}

// Whether no part of the entry's path is a link an earlier line made: the
// harness must not write through one, whatever the name says.
bool passesNoLink(const QString &package, const QString &relative)
{
    QString path = package;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

void makeEntry(const QString &package, const QString &line)
{
    const qsizetype arrow = line.indexOf(QLatin1String(" -> "));
    const QString name = arrow < 0 ? line : line.left(arrow);
    if (!isInside(name) || name.size() > 200 || !passesNoLink(package, name))
        return;
    const QString path = package + QLatin1Char('/') + name;
    if (arrow >= 0) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::link(line.mid(arrow + 4), path);
    } else if (name.endsWith(QLatin1Char('/'))) {
        QDir().mkpath(path);
    } else {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, name.toUtf8() + '\n');
    }
}

QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = FuzzSetup::start<QCoreApplication>("fuzz_packagedirectory");
    QDir().mkpath(workDir->filePath(QStringLiteral("outside")));
    if (!writeFile(workDir->filePath(QStringLiteral("outside/sentinel")), scSentinel))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const QString base = workDir->path();
    const QString packages = base + QStringLiteral("/packages");
    const QString repository = base + QStringLiteral("/repository");
    const QString meta = base + QStringLiteral("/meta");
    for (const QString &dir : { packages, repository, meta })
        QDir(dir).removeRecursively();
    QDir().mkpath(packages);
    QDir().mkpath(repository);
    QDir().mkpath(meta);

    qsizetype at = input.indexOf('\n');
    const QString name = QString::fromUtf8(input.left(at < 0 ? input.size() : at));
    if (at < 0 || !Tavlo::isSafePathComponent(name) || name.size() > 200)
        return 0;
    const QString package = packages + QLatin1Char('/') + name;
    QDir().mkpath(package + QLatin1String("/meta"));
    for (int lines = 0; lines < 32; ++lines) {
        const qsizetype end = input.indexOf('\n', at + 1);
        if (end < 0 || end == at + 1) {
            at = end;
            break;
        }
        makeEntry(package, QString::fromUtf8(input.mid(at + 1, end - at - 1)));
        at = end;
    }
    const QByteArray packageXml = at < 0 ? QByteArray() : input.mid(at + 1);
    QFile::remove(package + QLatin1String("/meta/package.xml"));
    writeFile(package + QLatin1String("/meta/package.xml"), packageXml);

    // A named script is checked by Qt's JavaScript engine, whose heap lives in
    // pages LeakSanitizer does not scan: what only that heap holds would look
    // lost. Inputs without a script keep the leak check.
    const bool scripted = packageXml.contains("Script");
    if (scripted)
        __lsan_disable();
    TavloTools::RepositoryInfo info;
    info.packages = QStringList { packages };
    info.repositoryDir = repository;
    try {
        QStringList filter;
        TavloTools::PackageInfoVector list = TavloTools::collectPackages(
            info, &filter, TavloTools::Exclude, false, QStringList());
        const bool united = flags & 2;
        const bool perComponent = !(flags & 1) || !united;
        TavloTools::createRepository(info, &list, meta, perComponent, united, QStringLiteral("7z"),
                                     Tavlo::AbstractArchive::Non);
    } catch (const Tavlo::Error &) {
    }
    if (scripted)
        __lsan_enable();

    // The run writes into the repository and its meta folder only.
    if (entriesOf(base) != QStringList({ "meta", "outside", "packages", "repository" })
            || entriesOf(base + QStringLiteral("/outside")) != QStringList({ "sentinel" })) {
        std::abort();
    }
    QFile sentinel(base + QStringLiteral("/outside/sentinel"));
    if (!sentinel.open(QIODevice::ReadOnly) || sentinel.readAll() != scSentinel)
        std::abort();
    QDirIterator written(repository, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (written.hasNext()) {
        written.next();
        if (!written.fileInfo().canonicalFilePath().isEmpty()
                && !written.fileInfo().canonicalFilePath().startsWith(QFileInfo(repository).canonicalFilePath()))
            std::abort();
    }
    return 0;
}
