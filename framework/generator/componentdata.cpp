#include "componentdata.h"

#include "archivefactory.h"
#include "errors.h"
#include "fileio.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "packagecollection.h"
#include "utils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedPointer>
#include <QtCore/QSet>

using namespace Tavlo;

namespace TavloTools {

namespace {

void copyFile(const QString &source, const QString &target)
{
    qCDebug(lcInstallerInstallLog) << "Copying file from" << source << "to" << target;
    QFile file(source);
    if (!file.copy(target)) {
        throw Error(tr("Cannot copy file \"%1\" to \"%2\": %3").arg(QDir::toNativeSeparators(source),
            QDir::toNativeSeparators(target), file.errorString()));
    }
}

bool isReadableArchive(const QString &path)
{
    QScopedPointer<AbstractArchive> archive(ArchiveFactory::instance().create(path));
    return archive && archive->open(QIODevice::ReadOnly) && archive->isSupported();
}

// The archives a package directory's data becomes. Each name is packed once:
// a second data entry of the same name (from another package directory, or
// a subdirectory "content" beside loose files) would overwrite the first.
class DataArchives
{
public:
    DataArchives(const PackageInfo &package, const QString &targetDir, const QString &suffix,
                 AbstractArchive::CompressionLevel compression)
        : m_package(package)
        , m_targetDir(targetDir)
        , m_suffix(suffix)
        , m_compression(compression)
    {}

    void addDataDirectory(const QString &dataDir)
    {
        // Hidden files and dangling links are data too.
        const QFileInfoList entries = QDir(dataDir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (!entry.isFile() || entry.isSymLink()) {
                if (entry.isDir()) {
                    qCDebug(lcInstallerInstallLog) << "Compressing data directory" << entry.fileName();
                    pack(QString::fromLatin1("%1/%3%2.%4").arg(m_targetDir, entry.fileName(),
                                                              m_package.version, m_suffix),
                         { path });
                } else if (entry.isSymLink()) {
                    m_looseFiles.append(path);
                }
            } else if (isReadableArchive(path)) {
                const QString copy = QString::fromLatin1("%1/%3%2").arg(m_targetDir,
                    entry.fileName(), m_package.version);
                copyFile(path, copy);
                m_archives.append(copy);
            } else {
                m_looseFiles.append(path);
            }
        }
    }

    QStringList finish()
    {
        if (!m_looseFiles.isEmpty()) {
            qCDebug(lcInstallerInstallLog) << "Compressing files found in data directory:"
                                           << m_looseFiles;
            pack(QString::fromLatin1("%1/%2content.%3").arg(m_targetDir, m_package.version,
                                                           m_suffix),
                 m_looseFiles);
        }
        return m_archives;
    }

private:
    void pack(const QString &archivePath, const QStringList &files)
    {
        if (m_archives.contains(archivePath)) {
            throw Error(tr("Cannot create archive \"%1\": another data entry of component \"%2\" "
                           "has the same name.").arg(QDir::toNativeSeparators(archivePath),
                                                     m_package.name));
        }
        createArchive(archivePath, files, m_compression);
        m_archives.append(archivePath);
    }

    const PackageInfo &m_package;
    const QString m_targetDir;
    const QString m_suffix;
    const AbstractArchive::CompressionLevel m_compression;
    QStringList m_archives;
    QStringList m_looseFiles;
};

// Writes <archive>.sha1 and returns the hash as lowercase hexadecimal text.
QByteArray writeChecksumFile(const QString &archivePath, const QString &checksumPath)
{
    qCDebug(lcInstallerInstallLog) << "Hash is stored in" << checksumPath;
    qCDebug(lcInstallerInstallLog) << "Creating hash of archive" << archivePath;
    QFile archive(archivePath);
    openForRead(&archive);
    const QByteArray hash = calculateHash(&archive, QCryptographicHash::Sha1).toHex();
    archive.close();

    QFile checksum(checksumPath);
    openForWrite(&checksum);
    blockingWrite(&checksum, hash);
    qCDebug(lcInstallerInstallLog) << "Generated sha1 hash:" << hash;
    return hash;
}

} // namespace

void createArchive(const QString &archivePath, const QStringList &files,
                   AbstractArchive::CompressionLevel compression)
{
    QScopedPointer<AbstractArchive> archive(ArchiveFactory::instance().create(archivePath));
    if (!archive) {
        throw Error(tr("Could not create handler object for archive \"%1\": \"%2\".")
                        .arg(archivePath, QLatin1String("void TavloTools::createArchive(const "
                             "QString&, const QStringList&, Compression)")));
    }
    archive->setCompressionLevel(compression);
    if (!archive->open(QIODevice::WriteOnly) || !archive->create(files)) {
        throw Error(tr("Could not create archive \"%1\": %2")
                        .arg(QDir::toNativeSeparators(archivePath), archive->errorString()));
    }
}

void copyComponentData(const QStringList &packageDirs, const QString &repositoryDir,
                       PackageInfoVector *infos, const QString &archiveSuffix,
                       AbstractArchive::CompressionLevel compression)
{
    for (PackageInfo &package : *infos) {
        qCDebug(lcInstallerInstallLog) << "Copying component data for" << package.name;
        const QString targetDir = packageDirectory(repositoryDir, package.name);
        if (!QDir().mkpath(targetDir)) {
            throw Error(tr("Cannot create repository directory for component \"%1\".")
                            .arg(package.name));
        }

        if (!package.copiedFiles.isEmpty()) {
            for (const QString &file : std::as_const(package.copiedFiles)) {
                copyFile(file, QString::fromLatin1("%1/%2").arg(targetDir,
                                                                QFileInfo(file).fileName()));
            }
            continue;
        }

        DataArchives archives(package, targetDir, archiveSuffix, compression);
        for (const QString &packageDir : packageDirs)
            archives.addDataDirectory(QString::fromLatin1("%1/%2/data").arg(packageDir, package.name));

        for (const QString &archive : archives.finish()) {
            const QString checksum = archive + QLatin1String(".sha1");
            package.copiedFiles.append(archive);
            const QByteArray hash = writeChecksumFile(archive, checksum);
            package.copiedFiles.append(checksum);
            if (package.createContentSha1Node)
                package.contentSha1 = QString::fromLatin1(hash);
        }
    }
}

} // namespace TavloTools
