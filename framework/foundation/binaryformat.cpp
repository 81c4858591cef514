#include "binaryformat.h"

#include "errors.h"
#include "fileio.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QUuid>
#include <QtCore/QVarLengthArray>
#include <QtCore/private/qfsfileengine_p.h>

#include <cerrno>
#include <unistd.h>

namespace Tavlo {

namespace {

// Below this a resource goes through the output's buffer; above it the
// kernel moves the bytes from file to file.
constexpr qint64 KernelCopyThreshold = 64 * 1024;
constexpr qint64 CopyBufferSize = qint64(1) << 20;
// A stored name is at least its length; a stored range is two integers.
constexpr qint64 MinimumNameSize = 8;
constexpr qint64 RangeSize = 16;

} // namespace

// -- Resource

class ResourcePrivate
{
public:
    ResourcePrivate(const QString &path, const QByteArray &name, const Range<qint64> &segment)
        : file(path)
        , name(name)
        , segment(segment)
    {}

    QFSFileEngine file;
    QByteArray name;
    Range<qint64> segment;
};

static Range<qint64> wholeFile(const QString &path)
{
    return Range<qint64>::fromStartLength(0, QFileInfo(path).size());
}

Resource::Resource(const QString &path)
    : d(new ResourcePrivate(path, QFileInfo(path).fileName().toUtf8(), wholeFile(path)))
{}

Resource::Resource(const QString &path, const QByteArray &name)
    : d(new ResourcePrivate(path, name, wholeFile(path)))
{}

Resource::Resource(const QString &path, const Range<qint64> &segment)
    : d(new ResourcePrivate(path, QFileInfo(path).fileName().toUtf8(), segment))
{}

Resource::~Resource()
{
    if (isOpen())
        close();
}

bool Resource::open(std::optional<QFile::Permissions> permissions)
{
    if (isOpen())
        return false;

    if (!d->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered, permissions)) {
        setErrorString(d->file.errorString());
        return false;
    }
    if (!QIODevice::open(QIODevice::ReadOnly)) {
        d->file.close();
        setErrorString(QCoreApplication::translate("Tavlo::Resource",
            "Cannot open resource %1 for reading.").arg(QString::fromUtf8(d->name)));
        return false;
    }
    return true;
}

bool Resource::open(QIODevice::OpenMode mode)
{
    return QIODevice::open(mode);
}

void Resource::close()
{
    d->file.close();
    QIODevice::close();
}

qint64 Resource::size() const
{
    return d->segment.length();
}

QByteArray Resource::name() const
{
    return d->name;
}

void Resource::setName(const QByteArray &name)
{
    d->name = name;
}

qint64 Resource::readData(char *data, qint64 maxSize)
{
    const qint64 left = d->segment.length() - pos();
    if (left <= 0)
        return 0;
    const qint64 count = qMin(maxSize, left);
    if (count <= 0)
        return 0;

    const qint64 enginePos = d->file.pos();
    if (!d->file.seek(d->segment.start() + pos()))
        return -1;
    const qint64 read = d->file.read(data, count);
    d->file.seek(enginePos);
    return read;
}

qint64 Resource::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

qint64 Resource::copyToFile(QFileDevice *out, qint64 count)
{
    const int in = d->file.handle();
    count = qMin(count, d->segment.length() - pos());
    if (count < KernelCopyThreshold || !ownFileHandles() || in < 0 || out->handle() < 0
        || !out->flush()) {
        return 0;
    }
    const qint64 outPos = out->pos();
    const qint64 copied = copyFileRange(in, d->segment.start() + pos(), out->handle(), outPos,
                                        count);
    if (copied > 0 && !(seek(pos() + copied) && out->seek(outPos + copied))) {
        throw Error(writeFailureText(out));
    }
    return copied;
}

void Resource::copyData(Resource *resource, QFileDevice *out)
{
    const qint64 size = resource->size();
    qint64 done = resource->copyToFile(out, size);
    QVarLengthArray<char, 16384> buffer(qMin(size - done, CopyBufferSize));
    while (done < size) {
        const qint64 read = resource->read(buffer.data(), qMin(size - done, qint64(buffer.size())));
        if (read <= 0) {
            throw Error(QCoreApplication::translate("Tavlo::Resource",
                "Read failed after %1 bytes: %2").arg(done).arg(resource->errorString()));
        }
        if (out->write(buffer.constData(), read) != read) {
            throw Error(writeFailureText(out));
        }
        done += read;
    }
}

// -- ResourceCollection

class ResourceCollectionData : public QSharedData
{
public:
    QByteArray name;
    QList<QSharedPointer<Resource>> resources;
};

ResourceCollection::ResourceCollection()
    : ResourceCollection(QUuid::createUuid().toByteArray())
{}

ResourceCollection::ResourceCollection(const QByteArray &name)
    : d(new ResourceCollectionData)
{
    d->name = name;
}

ResourceCollection::ResourceCollection(const ResourceCollection &other) = default;
ResourceCollection &ResourceCollection::operator=(const ResourceCollection &other) = default;
ResourceCollection::~ResourceCollection() = default;

QByteArray ResourceCollection::name() const
{
    return d->name;
}

void ResourceCollection::setName(const QByteArray &name)
{
    d->name = name;
}

QList<QSharedPointer<Resource>> ResourceCollection::resources() const
{
    return d->resources;
}

void ResourceCollection::appendResource(const QSharedPointer<Resource> &resource)
{
    // Shared pointers own the resource from here on, not a QObject parent.
    resource->setParent(nullptr);
    d->resources.append(resource);
}

void ResourceCollection::appendResources(const QList<QSharedPointer<Resource>> &resources)
{
    for (const QSharedPointer<Resource> &resource : resources)
        appendResource(resource);
}

QSharedPointer<Resource> ResourceCollection::resourceByName(const QByteArray &name) const
{
    for (const QSharedPointer<Resource> &resource : qAsConst(d->resources)) {
        if (resource->name() == name)
            return resource;
    }
    return QSharedPointer<Resource>();
}

// -- ResourceCollectionManager

class ResourceCollectionManagerData : public QSharedData
{
public:
    QHash<QByteArray, ResourceCollection> collections;
};

ResourceCollectionManager::ResourceCollectionManager()
    : d(new ResourceCollectionManagerData)
{}

ResourceCollectionManager::ResourceCollectionManager(const ResourceCollectionManager &other) = default;
ResourceCollectionManager &ResourceCollectionManager::operator=(
    const ResourceCollectionManager &other) = default;
ResourceCollectionManager::~ResourceCollectionManager() = default;

void ResourceCollectionManager::insertCollection(const ResourceCollection &collection)
{
    d->collections.insert(collection.name(), collection);
}

void ResourceCollectionManager::removeCollection(const QByteArray &name)
{
    d->collections.remove(name);
}

ResourceCollection ResourceCollectionManager::collectionByName(const QByteArray &name) const
{
    return d->collections.value(name);
}

QList<ResourceCollection> ResourceCollectionManager::collections() const
{
    return d->collections.values();
}

int ResourceCollectionManager::collectionCount() const
{
    return int(d->collections.size());
}

void ResourceCollectionManager::clear()
{
    d->collections.clear();
}

void ResourceCollectionManager::read(QFileDevice *device, qint64 offset)
{
    const qint64 deviceSize = device->size();
    const qint64 count = retrieveInt64(device);
    checkCount(device, count, MinimumNameSize + RangeSize);

    // Blocks of a sound file do not overlap, and each holds its own headers
    // and bytes; so the resources made stay linear in the file's size.
    qint64 blockBytes = 0;
    for (qint64 i = 0; i < count; ++i) {
        ResourceCollection collection(retrieveByteArray(device));
        const Range<qint64> block = checkedShift(retrieveInt64Range(device), offset, deviceSize);
        blockBytes += block.length();
        if (blockBytes > deviceSize) {
            throw Error(QCoreApplication::translate("ResourceCollectionManager",
                "The resource collections claim more than the %1 bytes of the file.")
                            .arg(deviceSize));
        }
        const qint64 indexPos = device->pos();

        device->seek(block.start());
        const qint64 resourceCount = retrieveInt64(device);
        checkCount(resourceCount, block.end() - device->pos(), MinimumNameSize + RangeSize);
        for (qint64 j = 0; j < resourceCount; ++j) {
            const QByteArray name = retrieveByteArray(device);
            const Range<qint64> segment = checkedShift(retrieveInt64Range(device), offset,
                                                       deviceSize);
            if (segment.start() < block.start() || segment.end() > block.end()) {
                throw Error(QCoreApplication::translate("ResourceCollectionManager",
                    "Resource %1 lies outside its collection block.")
                                .arg(QString::fromUtf8(name)));
            }
            QSharedPointer<Resource> resource(new Resource(device->fileName(), segment));
            resource->setName(name);
            collection.appendResource(resource);
        }
        device->seek(indexPos);
        insertCollection(collection);
    }
}

Range<qint64> ResourceCollectionManager::write(QFileDevice *device, qint64 offset) const
{
    appendInt64(device, d->collections.size());

    QHash<QByteArray, Range<qint64>> index;
    for (const ResourceCollection &collection : qAsConst(d->collections)) {
        const qint64 blockStart = device->pos();
        const QList<QSharedPointer<Resource>> resources = collection.resources();
        appendInt64(device, resources.size());

        qint64 dataPos = device->pos() + offset;
        for (const QSharedPointer<Resource> &resource : resources)
            dataPos += MinimumNameSize + resource->name().size() + RangeSize;

        for (const QSharedPointer<Resource> &resource : resources) {
            appendByteArray(device, resource->name());
            appendInt64Range(device, Range<qint64>::fromStartLength(dataPos, resource->size()));
            dataPos += resource->size();
        }

        for (const QSharedPointer<Resource> &resource : resources) {
            if (!resource->open()) {
                throw Error(QCoreApplication::translate("ResourceCollectionManager",
                    "Cannot open resource %1: %2").arg(QString::fromUtf8(resource->name()),
                                                       resource->errorString()));
            }
            Resource::copyData(resource.data(), device);
        }
        index.insert(collection.name(),
                     Range<qint64>::fromStartEnd(blockStart + offset, device->pos() + offset));
    }

    const qint64 indexStart = device->pos();
    appendInt64(device, index.size());
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        appendByteArray(device, it.key());
        appendInt64Range(device, it.value());
    }
    appendInt64(device, index.size());
    return Range<qint64>::fromStartEnd(indexStart, device->pos());
}

} // namespace Tavlo
