#include "unziparchivetask.h"

#include "archivefactory.h"
#include "unziparchiveexception.h"
#include "resultlock.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

namespace Tavlo {

UnzipArchiveTask::UnzipArchiveTask(const QString &archivePath, const QString &targetDirectory)
    : m_archivePath(archivePath)
    , m_targetDirectory(targetDirectory)
{
}

UnzipArchiveTask::~UnzipArchiveTask() = default;

void UnzipArchiveTask::doTask(QFutureInterface<void> &fi)
{
    fi.reportStarted();
    fi.setExpectedResultCount(1);
    if (fi.isCanceled()) {
        fi.reportFinished();
        return;
    }

    std::unique_ptr<AbstractArchive> archive(ArchiveFactory::instance().create(m_archivePath));
    if (!archive) {
        ResultLock::reportException(fi, UnzipArchiveException(tr("Unsupported archive \"%1\": no handler "
            "registered for file suffix \"%2\".").arg(m_archivePath, QFileInfo(m_archivePath).suffix())));
        return;
    }
    if (!archive->open(QIODevice::ReadOnly)) {
        ResultLock::reportException(fi, UnzipArchiveException(tr("Cannot open file \"%1\" for reading: %2")
            .arg(QDir::toNativeSeparators(m_archivePath), archive->errorString())));
        return;
    }
    // The markers need the list of entries; taken first, it also gives the
    // count the extraction would otherwise read the archive again for.
    QList<ArchiveEntry> entries;
    if (m_storeChecksums)
        entries = archive->list();
    const bool extracted = m_storeChecksums
        ? archive->errorString().isEmpty() && archive->extract(m_targetDirectory, quint64(entries.size()))
        : archive->extract(m_targetDirectory);
    if (!extracted) {
        ResultLock::reportException(fi, UnzipArchiveException(tr("Error while extracting archive \"%1\": %2")
            .arg(QDir::toNativeSeparators(m_archivePath), archive->errorString())));
        return;
    }

    if (m_storeChecksums) {
        try {
            writeChecksumMarkers(entries);
        } catch (const UnzipArchiveException &exception) {
            ResultLock::reportException(fi, exception);
        }
    }

    archive->close();
    if (m_removeArchive)
        QFile::remove(m_archivePath);
    fi.reportFinished();
}

void UnzipArchiveTask::writeChecksumMarkers(const QList<ArchiveEntry> &entries)
{
    for (const ArchiveEntry &entry : entries) {
        // A link is not content of the item; following it could read any
        // file of the system.
        if (entry.isDirectory || entry.isSymbolicLink)
            continue;

        QFile file(m_targetDirectory + QLatin1Char('/') + entry.path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw UnzipArchiveException(tr("Cannot open extracted file \"%1\" for reading: %2")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        }
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(&file);

        QFile marker(QFileInfo(file).absolutePath() + QLatin1Char('/')
                     + QString::fromLatin1(hash.result().toHex()) + QLatin1String(".sha1"));
        if (!marker.open(QIODevice::WriteOnly)) {
            throw UnzipArchiveException(tr("Cannot open file \"%1\" for writing: %2")
                .arg(QDir::toNativeSeparators(marker.fileName()), marker.errorString()));
        }
    }
}

} // namespace Tavlo
