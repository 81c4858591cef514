#include "binaryformatengine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace Tavlo {

namespace {

// splitPath() uses just the length of this text, 12 characters, and does not compare it, so its
// callers must pass a path that begins with the scheme.
const QLatin1String Scheme("installer://");
constexpr qint64 CopyChunkSize = 4096;

// Steps through a list computed up front.
class StringListIterator : public QAbstractFileEngineIterator
{
public:
    // The entries arrive already filtered; both filter arguments are merely handed on to the base
    // class.
    StringListIterator(const QStringList &entries, QDir::Filters filters,
                       const QStringList &nameFilters)
        : QAbstractFileEngineIterator(filters, nameFilters)
        , m_entries(entries)
    {}

    // The index starts at -1, before the first entry. With two entries this holds at -1 and 0 and
    // fails at 1; with an empty list it fails at once, as -1 is not less than -1.
    bool hasNext() const override { return m_index < m_entries.size() - 1; }

    QString next() override
    {
        if (!hasNext())
            return QString();
        // Must come before currentFilePath(), which asks currentFileName() for the entry at the
        // index.
        ++m_index;
        return currentFilePath();
    }

    QString currentFileName() const override
    {
        // Covers a call before the first next(), when the index is still -1.
        if (m_index < 0 || m_index >= m_entries.size())
            return QString();
        return m_entries.at(m_index);
    }

private:
    QStringList m_entries;
    qsizetype m_index = -1;
};

// Keeps the order of the entries. Without filters every non-empty entry passes; otherwise one
// matching pattern is enough, whatever its case. The patterns are anchored, so "*.txt" takes
// "A.TXT" but not "a.txt.bak".
QStringList applyNameFilters(const QStringList &entries, const QStringList &nameFilters)
{
    QStringList result;
    QList<QRegularExpression> expressions;
    for (const QString &filter : nameFilters) {
        expressions.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(
            filter), QRegularExpression::CaseInsensitiveOption));
    }
    for (const QString &entry : entries) {
        if (entry.isEmpty())
            continue;
        if (expressions.isEmpty()) {
            result.append(entry);
            continue;
        }
        for (const QRegularExpression &expression : qAsConst(expressions)) {
            if (expression.match(entry).hasMatch()) {
                result.append(entry);
                // Stops at the first match, so an entry that fits several patterns is listed once.
                break;
            }
        }
    }
    return result;
}

} // namespace

class BinaryFormatEnginePrivate : public QAbstractFileEnginePrivate
{
public:
    QString fileName;
    ResourceCollection collection;
    // Null when the path names a collection or the root, which is how the other methods tell a
    // directory from a file.
    QSharedPointer<Resource> resource;
    QHash<QByteArray, ResourceCollection> collections;
};

// The base class takes over the private object and deletes it.
BinaryFormatEngine::BinaryFormatEngine(const QHash<QByteArray, ResourceCollection> &collections,
                                       const QString &fileName)
    : QAbstractFileEngine(*new BinaryFormatEnginePrivate)
{
    Q_D(BinaryFormatEngine);
    // Has to precede setFileName(), which looks the path up in this map.
    d->collections = collections;
    setFileName(fileName);
}

BinaryFormatEngine::~BinaryFormatEngine() = default;

void BinaryFormatEngine::splitPath(const QString &path, QByteArray *collection,
                                   QByteArray *resource)
{
    QStringView rest = QStringView(path).mid(Scheme.size());
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const QList<QStringView> pieces = rest.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    *collection = pieces.value(0).toUtf8();
    *resource = pieces.size() > 1 ? pieces.at(1).toUtf8() : QByteArray();
}

void BinaryFormatEngine::setFileName(const QString &file)
{
    Q_D(BinaryFormatEngine);
    d->fileName = file;

    QByteArray collectionName;
    QByteArray resourceName;
    splitPath(file, &collectionName, &resourceName);
    // An unknown collection name is answered with a fresh collection of that name, so the path
    // still resolves to an object and needs no null check.
    d->collection = d->collections.value(collectionName, ResourceCollection(collectionName));
    d->resource = d->collection.resourceByName(resourceName);
}

bool BinaryFormatEngine::open(QIODevice::OpenMode mode,
                              std::optional<QFile::Permissions> permissions)
{
    Q_UNUSED(mode)
    Q_UNUSED(permissions)
    Q_D(BinaryFormatEngine);
    // Always read-only underneath; writes fail for want of a write().
    if (!d->resource)
        return false;
    // If the device is open although open() failed, somebody else opened it earlier; that is what
    // picks between the two messages.
    if (!d->resource->open()) {
        // A file gone from under its resource, or one device read twice,
        // says so, not "Unknown error".
        setError(QFile::OpenError, d->resource->isOpen()
            ? QCoreApplication::translate("Tavlo::BinaryFormatEngine",
                                          "Another reader has it open.")
            : d->resource->errorString());
        return false;
    }
    return true;
}

bool BinaryFormatEngine::close()
{
    Q_D(BinaryFormatEngine);
    if (!d->resource)
        return false;
    // Has to be read before close(), which ends the open state that the return value reports.
    const bool wasOpen = d->resource->isOpen();
    d->resource->close();
    return wasOpen;
}

qint64 BinaryFormatEngine::size() const
{
    Q_D(const BinaryFormatEngine);
    return d->resource ? d->resource->size() : 0;
}

qint64 BinaryFormatEngine::pos() const
{
    Q_D(const BinaryFormatEngine);
    return d->resource ? d->resource->pos() : 0;
}

bool BinaryFormatEngine::seek(qint64 pos)
{
    Q_D(BinaryFormatEngine);
    return d->resource ? d->resource->seek(pos) : false;
}

qint64 BinaryFormatEngine::read(char *data, qint64 maxlen)
{
    Q_D(BinaryFormatEngine);
    // A directory answers -1, the error value of Qt's read functions, whereas 0 could pass for the
    // end of the data.
    return d->resource ? d->resource->read(data, maxlen) : -1;
}

bool BinaryFormatEngine::copy(const QString &newName)
{
    // An existing target is refused and not overwritten, as QFile::copy() does.
    if (QFile::exists(newName))
        return false;
    QFile target(newName);
    if (!target.open(QIODevice::WriteOnly))
        return false;

    qint64 left = size();
    if (!open(QIODevice::ReadOnly))
        return false;

    char buffer[CopyChunkSize];
    // Copies in pieces of at most 4096 bytes: 10000 bytes go as 4096, 4096 and 1808. A resource of
    // size 0 skips the loop and gives an empty target.
    while (left > 0) {
        const qint64 chunk = qMin(left, CopyChunkSize);
        // A short read or a short write counts as a failure, so true is returned only after the
        // full size has gone through.
        if (read(buffer, chunk) != chunk || target.write(buffer, chunk) != chunk) {
            close();
            return false;
        }
        left -= chunk;
    }
    close();
    return true;
}

// The tree has two levels. The root lists collections when QDir::Dirs is asked for, a collection
// lists its resources when QDir::Files is asked for, and a resource has no entries.
QStringList BinaryFormatEngine::entryList(QDir::Filters filters,
                                          const QStringList &filterNames) const
{
    Q_D(const BinaryFormatEngine);
    if (d->resource)
        return QStringList();

    QStringList entries;
    if (!d->collection.name().isEmpty() && filters.testFlag(QDir::Files)) {
        const QList<QSharedPointer<Resource>> resources = d->collection.resources();
        for (const QSharedPointer<Resource> &resource : resources)
            entries.append(QString::fromUtf8(resource->name()));
    } else if (d->collection.name().isEmpty() && filters.testFlag(QDir::Dirs)) {
        // Follows the hash's own order, so the collection names come unsorted.
        for (auto it = d->collections.cbegin(); it != d->collections.cend(); ++it)
            entries.append(QString::fromUtf8(it.key()));
    }
    return applyNameFilters(entries, filterNames);
}

QAbstractFileEngine::FileFlags BinaryFormatEngine::fileFlags(FileFlags type) const
{
    Q_D(const BinaryFormatEngine);
    FileFlags flags;
    if (d->resource)
        flags |= FileType | ExistsFlag;
    else
        flags |= DirectoryType;
    if (!d->collection.name().isEmpty())
        flags |= ExistsFlag;
    // Cuts the answer down to the flags the caller asked about.
    return flags & type;
}

QString BinaryFormatEngine::fileName(FileName file) const
{
    Q_D(const BinaryFormatEngine);
    switch (file) {
    case DefaultName:
    case AbsoluteName:
    case CanonicalName:
        return d->fileName;
    case PathName:
    case AbsolutePathName:
    case CanonicalPathName:
        return d->fileName.section(QLatin1Char('/'), 0, -2, QString::SectionSkipEmpty);
    case BaseName:
        return d->fileName.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    default:
        return QString();
    }
}

// The list is computed in full at this point, and the caller owns the iterator.
QAbstractFileEngine::Iterator *BinaryFormatEngine::beginEntryList(QDir::Filters filters,
                                                                  const QStringList &filterNames)
{
    return new StringListIterator(entryList(filters, filterNames), filters, filterNames);
}

} // namespace Tavlo
