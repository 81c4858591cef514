/*
 * Declares a model for data stored in byte ranges of files: a device over one range, a named list
 * of such devices, and a manager that finds the lists by name and reads or writes them at an
 * offset of a file device. Collections hold their resources through shared pointers, so copying a
 * collection hands out the same devices, with their open state and read position, and not second
 * readers. The collection and manager classes are value types built on Qt's implicit sharing.
 */
#ifndef TAVLO_BINARYFORMAT_H
#define TAVLO_BINARYFORMAT_H

#include "range.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QScopedPointer>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QSharedPointer>

#include <optional>

QT_BEGIN_NAMESPACE
class QFileDevice;
QT_END_NAMESPACE

namespace Tavlo {

class ResourcePrivate;

// A read-only view of a byte range of a file, as an I/O device of its own.
class Resource : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(Resource)

public:
    explicit Resource(const QString &path);
    Resource(const QString &path, const QByteArray &name);
    Resource(const QString &path, const Range<qint64> &segment);
    // Defined out of line because QScopedPointer must see the complete ResourcePrivate to delete
    // it, and here the type is only declared.
    ~Resource() override;

    // Opens the file itself; open(mode) only marks the device open.
    bool open(std::optional<QFile::Permissions> permissions = std::nullopt);
    bool open(QIODevice::OpenMode mode) override;
    void close() override;

    qint64 size() const override;

    QByteArray name() const;
    void setName(const QByteArray &name);

    static void copyData(Resource *resource, QFileDevice *out);

protected:
    // QIODevice calls these two hooks from its public read() and write(); callers do not use them
    // directly.
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    qint64 copyToFile(QFileDevice *out, qint64 count);

    QScopedPointer<ResourcePrivate> d;
};

class ResourceCollectionData;

// A named, ordered list of shared resources.
class ResourceCollection
{
public:
    ResourceCollection();
    explicit ResourceCollection(const QByteArray &name);
    // The copy operations and the destructor are declared here and defined elsewhere, since
    // QSharedDataPointer needs the complete data class to count and free it.
    ResourceCollection(const ResourceCollection &other);
    ResourceCollection &operator=(const ResourceCollection &other);
    ~ResourceCollection();

    QByteArray name() const;
    void setName(const QByteArray &name);

    QList<QSharedPointer<Resource>> resources() const;
    void appendResource(const QSharedPointer<Resource> &resource);
    void appendResources(const QList<QSharedPointer<Resource>> &resources);
    QSharedPointer<Resource> resourceByName(const QByteArray &name) const;

private:
    // Copies share one data block until a non-const access through this pointer detaches it.
    QSharedDataPointer<ResourceCollectionData> d;
};

class ResourceCollectionManagerData;

// Collections by name; reads and writes the resource collection segment of a
// binary content.
class ResourceCollectionManager
{
public:
    ResourceCollectionManager();
    ResourceCollectionManager(const ResourceCollectionManager &other);
    ResourceCollectionManager &operator=(const ResourceCollectionManager &other);
    ~ResourceCollectionManager();

    void insertCollection(const ResourceCollection &collection);
    void removeCollection(const QByteArray &name);
    ResourceCollection collectionByName(const QByteArray &name) const;
    QList<ResourceCollection> collections() const;
    int collectionCount() const;
    void clear();

    void read(QFileDevice *device, qint64 offset);
    Range<qint64> write(QFileDevice *device, qint64 offset) const;

private:
    QSharedDataPointer<ResourceCollectionManagerData> d;
};

} // namespace Tavlo

#endif // TAVLO_BINARYFORMAT_H
