/*
 * Keeps the settings and the last error message that all archive handlers share, behind a private
 * object reached through Q_D. The setters only store: they check nothing and emit no signal, and
 * it is for a concrete handler to read the values back through the getters when it works.
 */
#include "abstractarchive.h"

namespace Tavlo {

class AbstractArchivePrivate
{
public:
    QString errorString;
    AbstractArchive::CompressionLevel compressionLevel = AbstractArchive::Normal;
    QStringList protectedPaths;
    quint64 maximumExtractedSize = 0;
    QString moveAsideSuffix;
    QString placementOwner;
};

AbstractArchive::AbstractArchive(QObject *parent)
    : QObject(parent)
    , m_archive(new AbstractArchivePrivate)
{
}

// Defined here, where AbstractArchivePrivate is complete, because QScopedPointer has to delete it.
AbstractArchive::~AbstractArchive() = default;

QString AbstractArchive::errorString() const
{
    Q_D(const AbstractArchive);
    return d->errorString;
}

// Virtual, while the getter is not: an override that skips this version leaves compressionLevel()
// at its old value.
void AbstractArchive::setCompressionLevel(CompressionLevel level)
{
    Q_D(AbstractArchive);
    d->compressionLevel = level;
}

AbstractArchive::CompressionLevel AbstractArchive::compressionLevel() const
{
    Q_D(const AbstractArchive);
    return d->compressionLevel;
}

// Replaces the earlier list instead of adding to it.
void AbstractArchive::setProtectedPaths(const QStringList &paths)
{
    Q_D(AbstractArchive);
    d->protectedPaths = paths;
}

QStringList AbstractArchive::protectedPaths() const
{
    Q_D(const AbstractArchive);
    return d->protectedPaths;
}

void AbstractArchive::setMaximumExtractedSize(quint64 bytes)
{
    Q_D(AbstractArchive);
    d->maximumExtractedSize = bytes;
}

quint64 AbstractArchive::maximumExtractedSize() const
{
    Q_D(const AbstractArchive);
    return d->maximumExtractedSize;
}

void AbstractArchive::setMoveAsideSuffix(const QString &suffix)
{
    Q_D(AbstractArchive);
    d->moveAsideSuffix = suffix;
}

QString AbstractArchive::moveAsideSuffix() const
{
    Q_D(const AbstractArchive);
    return d->moveAsideSuffix;
}

void AbstractArchive::setPlacementOwner(const QString &owner)
{
    Q_D(AbstractArchive);
    d->placementOwner = owner;
}

QString AbstractArchive::placementOwner() const
{
    Q_D(const AbstractArchive);
    return d->placementOwner;
}

// The message stays until the next call; nothing in this class clears it after a success.
void AbstractArchive::setErrorString(const QString &errorString)
{
    Q_D(AbstractArchive);
    d->errorString = errorString;
}

} // namespace Tavlo
