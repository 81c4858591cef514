#ifndef TAVLO_METADATA_H
#define TAVLO_METADATA_H

#include "cacheableitem.h"
#include "repository.h"
#include "updatesinfo.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtXml/QDomDocument>

QT_BEGIN_NAMESPACE
class QFile;
class QIODevice;
QT_END_NAMESPACE

namespace Tavlo {

// One item of the metadata cache: a directory with a repository's
// Updates.xml, the unpacked meta files of its packages with their checksum
// markers, and repository.txt naming the repository it came from.
class Metadata : public CacheableItem
{
    Q_DISABLE_COPY(Metadata)

public:
    Metadata();
    explicit Metadata(const QString &path);
    ~Metadata() override;

    QByteArray checksum() const override;
    void setChecksum(const QByteArray &checksum);

    Repository repository() const;
    void setRepository(const Repository &repository);

    bool isAvailableFromDefaultRepository() const;
    void setAvailableFromDefaultRepository(bool available);

    QDomDocument updatesDocument() const;

    QString persistentRepositoryPath();
    void setPersistentRepositoryPath(const QUrl &url);

    bool isValid() const override;
    bool verifyMetaFiles(QFile *updateFile) const;

    bool isActive() const override;
    bool obsoletes(CacheableItem *other) override;

    bool containsRepositoryUpdates() const;

    // The Updates.xml as the last passed check parsed it, for the package
    // tree not to read it again; an unparsed one where the file has changed
    // since. Handed out once.
    LumoUpdater::UpdatesInfo takeDescription();

    // Keyed by the meta file's path below the item: "<digest> <size>
    // <modification ns> <inode> <change ns>" as seen when its content last
    // matched its marker. A file seen the same again is not read.
    QJsonObject fileStamps() const override;
    void setFileStamps(const QJsonObject &stamps) override;
    bool hasNewFileStamps() const override;
    void setFileStampsWritten() override;

private:
    struct MetaFileCheck {
        QString directory;
        QString fileName;
        // The file's path below the item, the key of its stamp.
        QString key;
    };
    // The meta files to check, in the order the document check takes them;
    // false where only the document can tell.
    bool collectMetaFiles(QIODevice *updateFile, QList<MetaFileCheck> *checks) const;
    // The same from the parse the package tree takes; stamp is empty where
    // the file may change unseen.
    bool parseDescription(const QString &fileName, LumoUpdater::UpdatesInfo *description,
                          QList<MetaFileCheck> *checks, QByteArray *stamp) const;
    // The checks of the packages' meta files, inside the packages' folders.
    void appendChecks(const QList<LumoUpdater::PackageMetaFiles> &packages,
                      QList<MetaFileCheck> *checks) const;
    bool verifyMetaFilesOfDocument(QFile *updateFile) const;
    QString updatesFilePath() const;
    QString repositoryFilePath() const;

    // The lazily loaded values are asked from several pool threads at once
    // while the cache looks for obsolete items.
    mutable QMutex m_mutex;
    Repository m_repository;
    QString m_persistentRepositoryPath;
    mutable QByteArray m_checksum;
    // The stamps without their digest, and the digest, by path below the item.
    struct FileStamp {
        QByteArray stat;
        QByteArray sha1;
        bool operator==(const FileStamp &other) const
        { return stat == other.stat && sha1 == other.sha1; }
    };
    mutable QHash<QString, FileStamp> m_fileStamps;
    mutable bool m_newFileStamps = false;
    mutable LumoUpdater::UpdatesInfo m_description;
    mutable QByteArray m_descriptionStamp;
    bool m_fromDefaultRepository = false;
};

// One meta file of a package directory: a safe name, readable, with the
// checksum marker of its content beside it. An empty name passes.
bool verifyMetaFile(const QString &directory, const QString &fileName);

bool verifyFileIntegrityFromElement(const QDomElement &element, const QString &childNodeName,
                                    const QString &attribute, const QString &metaDirectory);

} // namespace Tavlo

#endif // TAVLO_METADATA_H
