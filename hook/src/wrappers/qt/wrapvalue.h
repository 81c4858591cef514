#ifndef WEXEL_QTWRAPPER_WRAPVALUE_H
#define WEXEL_QTWRAPPER_WRAPVALUE_H

#include "class.h"
#include "inspector.h"

#include <atomic>

namespace Wexel {
namespace QtWrapper {

// A new script object of the named class owning a copy of the value; the
// class is kept once found. The null handle while the class is missing.
template<typename T>
SharedPtr<Object> wrapValue(const char *className, const T &value)
{
    static std::atomic<const Class *> kept{nullptr};
    const Class *cls = kept.load();
    if (!cls) {
        cls = Inspector::self()->type(QString::fromLatin1(className));
        if (!cls || cls == Inspector::self()->type(Inspector::Undefined))
            return SharedPtr<Object>();
        kept.store(cls);
    }
    SharedPtr<Object> object = cls->wrap(new T(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WRAPVALUE_H
