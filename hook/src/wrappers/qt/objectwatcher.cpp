#include "objectwatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMultiHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QSet>
#include <QtCore/private/qhooks_p.h>

namespace Wexel {
namespace QtWrapper {

namespace {

constexpr QEvent::Type AnnouncementType = QEvent::User;

class Watcher : public QObject
{
public:
    bool event(QEvent *event) override;
    void notifyListeners(QObject *object);
    // A copy, so a listener may add or drop listeners while being told.
    QList<ObjectWatcher::Listener<QObject> *> listenersOf(const QMetaObject *meta) const
    {
        return listeners.values(meta);
    }

    QMutex pendingLock;
    QSet<QObject *> pending;
    // Recursive: a listener told under it may create or destroy objects.
    QRecursiveMutex knownLock;
    QSet<QObject *> known;
    QMultiHash<const QMetaObject *, ObjectWatcher::Listener<QObject> *> listeners;
};

Watcher *watcher = nullptr;
QHooks::AddQObjectCallback nextAddCallback = nullptr;
QHooks::RemoveQObjectCallback nextRemoveCallback = nullptr;

bool Watcher::event(QEvent *event)
{
    if (event->type() != AnnouncementType)
        return QObject::event(event);
    QMutexLocker knownLocker(&knownLock);
    QSet<QObject *> batch;
    {
        QMutexLocker pendingLocker(&pendingLock);
        batch.swap(pending);
    }
    known.unite(batch);
    for (QObject *object : qAsConst(batch)) {
        // An earlier listener may have destroyed it meanwhile.
        if (known.contains(object))
            notifyListeners(object);
    }
    return true;
}

void Watcher::notifyListeners(QObject *object)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        for (ObjectWatcher::Listener<QObject> *listener : listenersOf(meta)) {
            if (!known.contains(object))
                return;
            listener->notify(object);
        }
    }
}

} // namespace

void objectCreated(QObject *object)
{
    if (nextAddCallback)
        nextAddCallback(object);
    if (Watcher *current = watcher) {
        if (object == current)
            return;
        QMutexLocker locker(&current->pendingLock);
        const bool first = current->pending.isEmpty();
        current->pending.insert(object);
        if (first)
            QCoreApplication::postEvent(current, new QEvent(AnnouncementType), Qt::NormalEventPriority);
    }
}

void objectDestroyed(QObject *object)
{
    if (nextRemoveCallback)
        nextRemoveCallback(object);
    if (Watcher *current = watcher) {
        {
            QMutexLocker locker(&current->pendingLock);
            current->pending.remove(object);
        }
        QMutexLocker locker(&current->knownLock);
        current->known.remove(object);
    }
}

void ObjectWatcher::init()
{
    Q_ASSERT(!watcher);
    watcher = new Watcher;
    nextAddCallback = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&objectCreated);
    nextRemoveCallback = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&objectDestroyed);
}

void ObjectWatcher::cleanup()
{
    Q_ASSERT(watcher);
    Watcher *old = watcher;
    watcher = nullptr;
    delete old;
}

void ObjectWatcher::addListener(const QMetaObject *meta, Listener<QObject> *listener)
{
    Q_ASSERT(watcher);
    watcher->listeners.insert(meta, listener);
    QMutexLocker locker(&watcher->knownLock);
    const QList<QObject *> live = watcher->known.values();
    for (QObject *object : live) {
        if (watcher->known.contains(object) && object->metaObject()->inherits(meta))
            listener->notify(object);
    }
}

void ObjectWatcher::removeListener(const QMetaObject *meta, Listener<QObject> *listener)
{
    Q_ASSERT(watcher);
    auto it = watcher->listeners.find(meta, listener);
    if (it != watcher->listeners.end())
        watcher->listeners.erase(it);
}

int ObjectWatcher::numPending()
{
    if (!watcher)
        return 0;
    QMutexLocker locker(&watcher->pendingLock);
    return int(watcher->pending.size());
}

int ObjectWatcher::numKnown()
{
    if (!watcher)
        return 0;
    QMutexLocker locker(&watcher->knownLock);
    return int(watcher->known.size());
}

} // namespace QtWrapper
} // namespace Wexel
