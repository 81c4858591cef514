#pragma once

#include "object.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace Wexel::Binding {

// What the bindings know of the native objects behind script objects: who
// owns each one a script made (the script's object, or Qt once an owner took
// it), the script's objects that point at a native and go null with it, what
// a QObject keeps alive, and which QObjects a script made. Lives on the
// thread the hook serves.
class NativeRegistry : public QObject
{
public:
    static NativeRegistry *self();

    // A tracked native made by a script, owned by `owner` (its script object).
    void made(const void *native, Object *owner);
    bool isTracked(const void *native) const { return m_natives.contains(native); }
    // Whether an owner in Qt (a tree, a model, a layout) holds it: releasing
    // the script's object then deletes nothing.
    bool isOwnedByQt(const void *native) const;
    void setOwnedByQt(const void *native, bool qt);
    // The script object that deletes it, or null.
    Object *owner(const void *native) const;
    void setOwner(const void *native, Object *owner);
    // `wrapper` points at a tracked native or at what it hands out: null
    // once the native is gone.
    void tie(const void *native, const SharedPtr<Object> &wrapper);
    // `wrapper` points at what `origin` hands out: null once origin is gone.
    void tie(QObject *origin, const SharedPtr<Object> &wrapper);
    // `kept` lives as long as `holder` does.
    void keep(QObject *holder, const SharedPtr<Object> &kept);
    // The native has been deleted: the script's objects of it go null.
    void gone(const void *native);

    void madeQObject(QObject *object);
    // Whether a script made the object or one it belongs to (an action a
    // script's menu made).
    bool isScriptMade(const QObject *object) const;

private:
    struct Native
    {
        Object *owner = nullptr;
        bool ownedByQt = false;
        ObjectList tied;
    };
    void watch(QObject *object);
    void qobjectGone(QObject *object);

    QHash<const void *, Native> m_natives;
    QHash<QObject *, ObjectList> m_tiedToQObject;
    QHash<QObject *, ObjectList> m_keptByQObject;
    QSet<const QObject *> m_madeQObjects;
    QSet<QObject *> m_watched;
};

} // namespace Wexel::Binding
