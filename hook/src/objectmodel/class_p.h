#pragma once

#include "castdelegate.h"
#include "class.h"
#include "constructor.h"
#include "delegatefactory.h"
#include "enum.h"
#include "event.h"
#include "method.h"
#include "property.h"
#include "staticconstructordelegate.h"
#include "staticmethoddelegate.h"
#include "staticpropertydelegate.h"

#include <QMap>
#include <QString>

#include <algorithm>
#include <vector>

namespace Wexel {

// What Class keeps behind its pointer: the member tables, made on first
// use, and the delegates found for its name.
namespace ClassDetail {
template<typename T>
struct Table
{
    T **entries = nullptr;
    int count = 0;
    bool built() const { return count > 0; }
    ~Table()
    {
        for (int i = 0; i < count; ++i)
            delete entries[i];
        delete[] entries;
    }
    void resize(int n)
    {
        T **grown = new T *[size_t(n)]();
        std::copy(entries, entries + std::min(count, n), grown);
        delete[] entries;
        entries = grown;
        count = n;
    }
};

// An unset declared count adds nothing to a sum.
inline int declared(int count)
{
    return count < 0 ? 0 : count;
}

enum LookedUp { ConstructorDelegateLooked = 1, MethodDelegateLooked = 2, PropertyDelegateLooked = 4,
                CastDelegateLooked = 8 };
} // namespace ClassDetail

class ClassPrivate
{
public:
    const Class *super = Class::uninitialized;
    ClassDetail::Table<Constructor> constructors;
    std::vector<bool> constructorsMade;
    ClassDetail::Table<Method> methods;
    std::vector<bool> methodsMade;
    ClassDetail::Table<Property> properties;
    ClassDetail::Table<Event> events;
    ClassDetail::Table<Enum> enums;
    QMap<QString, const Class *> interfaces;
    StaticConstructorDelegate *constructorDelegate = nullptr;
    StaticMethodDelegate *methodDelegate = nullptr;
    StaticPropertyDelegate *propertyDelegate = nullptr;
    CastDelegate *castDelegate = nullptr;
    unsigned lookedUp = 0;
    int delegateConstructorCount = -1;
    int delegateMethodCount = -1;
    int delegatePropertyCount = -1;
    int classId = -1;
    int numMethods = -1;
    int numConstructors = -1;
    int numProperties = -1;
    int numEvents = -1;
    int numEnums = -1;
    char *name = nullptr;
    Namespace *ns = nullptr;
    int natures = 0;

    template<typename D>
    D *lookUp(const Class *cls, D *&slot, unsigned bit)
    {
        if (!(lookedUp & bit)) {
            lookedUp |= bit;
            slot = static_cast<D *>(DelegateFactory::self()->delegate(cls->className(), D::DelegateKind));
        }
        return slot;
    }
    StaticConstructorDelegate *ctorDelegate(const Class *cls)
    {
        return lookUp(cls, constructorDelegate, ClassDetail::ConstructorDelegateLooked);
    }
    StaticMethodDelegate *methDelegate(const Class *cls)
    {
        return lookUp(cls, methodDelegate, ClassDetail::MethodDelegateLooked);
    }
    StaticPropertyDelegate *propDelegate(const Class *cls)
    {
        return lookUp(cls, propertyDelegate, ClassDetail::PropertyDelegateLooked);
    }
    CastDelegate *cast(const Class *cls)
    {
        if (!(lookedUp & ClassDetail::CastDelegateLooked)) {
            lookedUp |= ClassDetail::CastDelegateLooked;
            castDelegate = getDelegate<CastDelegate>(cls);
        }
        return castDelegate;
    }
    int delegateConstructors(const Class *cls)
    {
        if (delegateConstructorCount < 0)
            delegateConstructorCount = ctorDelegate(cls) ? constructorDelegate->numConstructors() : 0;
        return delegateConstructorCount;
    }
    int delegateMethods(const Class *cls)
    {
        if (delegateMethodCount < 0)
            delegateMethodCount = methDelegate(cls) ? methodDelegate->numMethods() : 0;
        return delegateMethodCount;
    }
    int delegateProperties(const Class *cls)
    {
        if (delegatePropertyCount < 0)
            delegatePropertyCount = propDelegate(cls) ? propertyDelegate->numProperties() : 0;
        return delegatePropertyCount;
    }

    // Constructors and methods are made one by one, when first asked for:
    // a class's table of them holds empty places until then.
    Constructor *makeConstructor(const Class *cls, int j)
    {
        const int own = ClassDetail::declared(numConstructors);
        return j < own ? cls->createConstructor(j) : constructorDelegate->createConstructor(cls, j - own, j);
    }
    Method *makeMethod(const Class *cls, int off, int j)
    {
        const int own = ClassDetail::declared(numMethods);
        return j < own ? cls->createMethod(off + j) : methodDelegate->createMethod(cls, j - own, off + j);
    }
    // count() is asked only while the table is not made: it walks the
    // super classes.
    template<typename T, typename Count, typename Make>
    const T *entry(ClassDetail::Table<T> &table, std::vector<bool> &made, Count count, int j, Make make)
    {
        if (!table.built()) {
            const int n = count();
            if (n > 0) {
                table.resize(n);
                made.assign(size_t(n), false);
            }
        }
        if (j < 0 || j >= table.count)
            return nullptr;
        if (!made[size_t(j)]) {
            made[size_t(j)] = true;
            table.entries[j] = make(j);
        }
        return table.entries[j];
    }
    const Constructor *constructorAt(const Class *cls, int j)
    {
        return entry(constructors, constructorsMade, [&] { return cls->numConstructors(); }, j,
                     [&](int k) { return makeConstructor(cls, k); });
    }
    // j counts the class's own methods, those of its delegate after them;
    // off is the number of the super classes' methods.
    const Method *methodAt(const Class *cls, int off, int j)
    {
        return entry(methods, methodsMade, [&] { return cls->numMethods() - off; }, j,
                     [&](int k) { return makeMethod(cls, off, k); });
    }
    void buildProperties(const Class *cls)
    {
        const Class *s = cls->super();
        const int off = s ? s->numProperties() : 0;
        const int n = cls->numProperties() - off;
        if (n <= 0)
            return;
        properties.resize(n);
        const int own = ClassDetail::declared(numProperties);
        for (int j = 0; j < own && j < n; ++j)
            properties.entries[j] = cls->createProperty(off + j);
        // The delegate keeps the declarations it hands out.
        for (int j = 0; own + j < n; ++j)
            properties.entries[own + j] = new Property(cls, propertyDelegate->propertyDeclaration(j),
                                                       off + own + j, false);
    }
    void buildEvents(const Class *cls)
    {
        if (numEvents <= 0)
            return;
        const Class *s = cls->super();
        const int off = s ? s->numEvents() : 0;
        events.resize(numEvents);
        for (int j = 0; j < numEvents; ++j)
            events.entries[j] = cls->createEvent(off + j);
    }
    void buildEnums(const Class *cls)
    {
        if (numEnums <= 0)
            return;
        const Class *s = cls->super();
        const int off = s ? s->numEnums() : 0;
        enums.resize(numEnums);
        for (int j = 0; j < numEnums; ++j)
            enums.entries[j] = cls->createEnum(off + j);
    }
};

} // namespace Wexel
