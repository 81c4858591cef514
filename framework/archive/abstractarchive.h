#ifndef TAVLO_ABSTRACTARCHIVE_H
#define TAVLO_ABSTRACTARCHIVE_H

#include "archiveentry.h"

#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringList>

namespace Tavlo {

class AbstractArchivePrivate;

// The interface of every archive handler. Handlers never throw: a failed call
// returns false, 0 or an empty list and leaves its message in errorString().
class AbstractArchive : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AbstractArchive)
    Q_DECLARE_PRIVATE_D(m_archive, AbstractArchive)

public:
    enum CompressionLevel {
        Non = 0,
        Fastest = 1,
        Fast = 3,
        Normal = 5,
        Maximum = 7,
        Ultra = 9
    };
    Q_ENUM(CompressionLevel)

    explicit AbstractArchive(QObject *parent = nullptr);
    ~AbstractArchive() override;

    virtual bool open(QIODevice::OpenMode mode) = 0;
    virtual void close() = 0;
    virtual void setFilename(const QString &filename) = 0;

    virtual QString errorString() const;

    virtual bool extract(const QString &dirPath) = 0;
    virtual bool extract(const QString &dirPath, quint64 totalFiles) = 0;
    virtual bool create(const QStringList &data) = 0;
    virtual QList<ArchiveEntry> list() = 0;
    virtual bool isSupported() = 0;

    virtual void setCompressionLevel(CompressionLevel level);
    CompressionLevel compressionLevel() const;

    // Paths that an extraction refuses to write, each with all below it:
    // the installation's own files, which no package may replace.
    void setProtectedPaths(const QStringList &paths);
    QStringList protectedPaths() const;
    // An extraction fails once it has written more data than this; 0 for no bound.
    void setMaximumExtractedSize(quint64 bytes);
    quint64 maximumExtractedSize() const;
    // A local extraction renames what an entry replaces to its name with
    // this suffix and reports it with movedAside, so that it can be put
    // back; empty, the default, removes it.
    void setMoveAsideSuffix(const QString &suffix);
    QString moveAsideSuffix() const;
    // The component a local extraction writes for: while an installation
    // run is open (PlacementClaims), its entries never clear away what an
    // extraction for another component placed. Empty, the default, for none.
    void setPlacementOwner(const QString &owner);
    QString placementOwner() const;

Q_SIGNALS:
    void currentEntryChanged(const QString &filename);
    void completedChanged(quint64 completed, quint64 total);
    void movedAside(const QString &path, const QString &backupPath);

public Q_SLOTS:
    virtual void cancel() = 0;

protected:
    void setErrorString(const QString &errorString);

private:
    QScopedPointer<AbstractArchivePrivate> m_archive;
};

} // namespace Tavlo

#endif // TAVLO_ABSTRACTARCHIVE_H
