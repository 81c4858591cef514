#include "nativeregistry.h"

#include "bindingclass.h"

#include <QThread>

#include <utility>

namespace Wexel::Binding {

namespace {
// Each of them goes null; none deletes what it pointed at.
void nullAll(ObjectList &objects)
{
    ObjectList gone;
    std::swap(gone, objects);
    for (const SharedPtr<Object> &o : gone) {
        if (!o)
            continue;
        o->setAutoDelete(false);
        o->put(nullptr);
    }
}
}

NativeRegistry *NativeRegistry::self()
{
    static NativeRegistry *registry = new NativeRegistry;
    return registry;
}

void NativeRegistry::made(const void *native, Object *owner)
{
    Native &n = m_natives[native];
    n.owner = owner;
    n.ownedByQt = false;
}

bool NativeRegistry::isOwnedByQt(const void *native) const
{
    const auto it = m_natives.constFind(native);
    return it != m_natives.constEnd() && it->ownedByQt;
}

void NativeRegistry::setOwnedByQt(const void *native, bool qt)
{
    const auto it = m_natives.find(native);
    if (it != m_natives.end())
        it->ownedByQt = qt;
}

Object *NativeRegistry::owner(const void *native) const
{
    const auto it = m_natives.constFind(native);
    return it == m_natives.constEnd() ? nullptr : it->owner;
}

void NativeRegistry::setOwner(const void *native, Object *owner)
{
    const auto it = m_natives.find(native);
    if (it != m_natives.end())
        it->owner = owner;
}

void NativeRegistry::tie(const void *native, const SharedPtr<Object> &wrapper)
{
    if (!native || !wrapper)
        return;
    const auto it = m_natives.find(native);
    if (it != m_natives.end())
        it->tied.push_back(wrapper);
}

void NativeRegistry::tie(QObject *origin, const SharedPtr<Object> &wrapper)
{
    if (!origin || !wrapper)
        return;
    watch(origin);
    m_tiedToQObject[origin].push_back(wrapper);
}

void NativeRegistry::keep(QObject *holder, const SharedPtr<Object> &kept)
{
    if (!holder || !kept)
        return;
    watch(holder);
    m_keptByQObject[holder].push_back(kept);
}

void NativeRegistry::gone(const void *native)
{
    // The script's objects live on the registry's thread: a native deleted
    // on another (an event delivered there) is noted there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, native] { gone(native); }, Qt::QueuedConnection);
        return;
    }
    Native n = m_natives.take(native);
    if (n.owner) {
        n.owner->setAutoDelete(false);
        n.owner->put(nullptr);
    }
    nullAll(n.tied);
}

void NativeRegistry::madeQObject(QObject *object)
{
    if (!object)
        return;
    watch(object);
    m_madeQObjects.insert(object);
}

bool NativeRegistry::isScriptMade(const QObject *object) const
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (m_madeQObjects.contains(o))
            return true;
    }
    return false;
}

void NativeRegistry::watch(QObject *object)
{
    if (m_watched.contains(object))
        return;
    m_watched.insert(object);
    connect(object, &QObject::destroyed, this, [this, object] { qobjectGone(object); }, Qt::DirectConnection);
}

// The object is being destroyed: it is a key only.
void NativeRegistry::qobjectGone(QObject *object)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, object] { qobjectGone(object); }, Qt::QueuedConnection);
        return;
    }
    m_watched.remove(object);
    m_madeQObjects.remove(object);
    ObjectList tied = m_tiedToQObject.take(object);
    nullAll(tied);
    // Released after the object that kept their addresses.
    ObjectList kept = m_keptByQObject.take(object);
}

} // namespace Wexel::Binding
