#ifndef TAVLO_CACHEABLEITEM_H
#define TAVLO_CACHEABLEITEM_H

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace Tavlo {

// An item of a GenericDataCache: one directory, named by its checksum inside
// the cache. The cache asks the item what it is; it never looks inside.
class CacheableItem
{
public:
    CacheableItem() = default;
    explicit CacheableItem(const QString &path)
        : m_path(path)
    {}
    virtual ~CacheableItem() = 0;

    virtual QString path() const { return m_path; }
    virtual void setPath(const QString &path) { m_path = path; }

    // The identity: the key in the cache and the name of the directory.
    virtual QByteArray checksum() const = 0;
    // Whether the content under path() is complete and intact.
    virtual bool isValid() const = 0;
    // Whether the item is used in this run; an active item is never obsolete.
    virtual bool isActive() const = 0;
    // Whether this item makes other superfluous.
    virtual bool obsoletes(CacheableItem *other) = 0;

    // What the item saw of its files when it last checked their content,
    // kept in the manifest so that a later run can trust files that did not
    // change since. An item that keeps nothing leaves these as they are.
    virtual QJsonObject fileStamps() const { return QJsonObject(); }
    virtual void setFileStamps(const QJsonObject &stamps) { Q_UNUSED(stamps) }
    // Whether fileStamps() changed since they were set or last written.
    virtual bool hasNewFileStamps() const { return false; }
    virtual void setFileStampsWritten() {}

private:
    QString m_path;
};

inline CacheableItem::~CacheableItem() = default;

} // namespace Tavlo

#endif // TAVLO_CACHEABLEITEM_H
