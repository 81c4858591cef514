#pragma once

// A few value classes for the tests of the Qt layer, registered from a
// table: each holds one Qt value and frees what it owns. A class whose type
// is made from a text has one constructor from a text, so the hook turns a
// runner's text into it.

#include "argument.h"
#include "class.h"
#include "constructor.h"
#include "inspector.h"
#include "signature.h"

#include <QtCore/QVariant>

#include <functional>
#include <type_traits>

namespace QtLayerTest {

using namespace Wexel;

template<typename T>
class ValueClass : public Class
{
public:
    static constexpr bool FromText = std::is_constructible_v<T, QString>;

    explicit ValueClass(const char *name) : Class(name, Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(FromText ? 1 : 0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEvents(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<T *>(data); }
    Constructor *createConstructor(int index) const override
    {
        const Argument text(Inspector::self()->type(Inspector::Char), ObjectAttribute::Pointer());
        return FromText && index == 0 ? new Constructor(this, Signature(text), 0) : nullptr;
    }
    SharedPtr<Object> construct(int index, void **args) const override
    {
        if constexpr (FromText) {
            if (index == 0 && args && args[0]) {
                SharedPtr<Object> made = wrap(new T(QString::fromUtf8(static_cast<const char *>(args[0]))),
                                              ObjectAttribute::Value());
                made->setAutoDelete(true);
                return made;
            }
        }
        return SharedPtr<Object>();
    }

    // A new object owning a copy of the value.
    SharedPtr<Object> make(const T &value) const
    {
        SharedPtr<Object> made = wrap(new T(value), ObjectAttribute::Value());
        made->setAutoDelete(true);
        return made;
    }
};

template<typename T>
const ValueClass<T> *valueClass(const char *name)
{
    return dynamic_cast<const ValueClass<T> *>(Inspector::self()->type(QString::fromLatin1(name)));
}

struct ValueClassEntry
{
    const char *name;
    std::function<void(const char *)> make;
};

template<typename T>
ValueClassEntry valueClassEntry(const char *name)
{
    return ValueClassEntry{name, [](const char *n) { new ValueClass<T>(n); }};
}

inline void registerValueClasses(const QList<ValueClassEntry> &table)
{
    for (const ValueClassEntry &entry : table) {
        if (!Inspector::self()->type(QString::fromLatin1(entry.name)))
            entry.make(entry.name);
    }
}

} // namespace QtLayerTest
