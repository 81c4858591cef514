#include "binaryformatenginehandler.h"

#include "binaryformatengine.h"

#include <QtCore/QHash>
#include <QtCore/QReadWriteLock>

namespace Tavlo {

class BinaryFormatEngineHandlerPrivate
{
public:
    // Every QFile of every thread asks create(); registrations come from
    // the main thread.
    mutable QReadWriteLock lock;
    // Keyed by collection name; access it only with the lock held.
    QHash<QByteArray, ResourceCollection> collections;
};

BinaryFormatEngineHandler::BinaryFormatEngineHandler()
    : d_ptr(new BinaryFormatEngineHandlerPrivate)
{}

BinaryFormatEngineHandler::~BinaryFormatEngineHandler() = default;

BinaryFormatEngineHandler *BinaryFormatEngineHandler::instance()
{
    static BinaryFormatEngineHandler handler;
    return &handler;
}

QAbstractFileEngine *BinaryFormatEngineHandler::create(const QString &fileName) const
{
    // Asked for every file the process opens: decide before allocating.
    if (!fileName.startsWith(QLatin1String("installer://"), Qt::CaseInsensitive))
        return nullptr;

    Q_D(const BinaryFormatEngineHandler);
    // QHash is implicitly shared, so the copy is cheap and the lock is released before the engine
    // is built.
    QHash<QByteArray, ResourceCollection> collections;
    {
        QReadLocker locker(&d->lock);
        collections = d->collections;
    }
    return new BinaryFormatEngine(collections, fileName);
}

void BinaryFormatEngineHandler::registerResource(const QString &fileName,
                                                 const QString &resourcePath)
{
    QByteArray collectionName;
    QByteArray resourceName;
    BinaryFormatEngine::splitPath(fileName, &collectionName, &resourceName);

    Q_D(BinaryFormatEngineHandler);
    QWriteLocker locker(&d->lock);
    // A name registered again (a second run in the same process) is backed
    // by the new file only.
    ResourceCollection collection(collectionName);
    // Empty for a new collection. For one holding "a" and "b", registering "a" again keeps "b" and
    // puts the new "a" after it.
    const QList<QSharedPointer<Resource>> existing = d->collections.value(collectionName).resources();
    for (const QSharedPointer<Resource> &resource : existing) {
        if (resource->name() != resourceName)
            collection.appendResource(resource);
    }
    collection.appendResource(QSharedPointer<Resource>(new Resource(resourcePath, resourceName)));
    d->collections.insert(collectionName, collection);
}

// Replaces a whole collection of the same name, where registerResource() merges into it. If the
// list repeats a name, the last one stays.
void BinaryFormatEngineHandler::registerResources(const QList<ResourceCollection> &collections)
{
    Q_D(BinaryFormatEngineHandler);
    QWriteLocker locker(&d->lock);
    for (const ResourceCollection &collection : collections)
        d->collections.insert(collection.name(), collection);
}

void BinaryFormatEngineHandler::clear()
{
    Q_D(BinaryFormatEngineHandler);
    QWriteLocker locker(&d->lock);
    d->collections.clear();
}

} // namespace Tavlo
