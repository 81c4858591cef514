#pragma once

#include "class.h"
#include "method.h"
#include "property.h"

#include <QList>

namespace Wexel {

class GlobalMethod;

// Runs a global method that needs more than a plain function.
class GlobalMethodInvoker
{
public:
    virtual ~GlobalMethodInvoker() = default;
    virtual SharedPtr<Object> operator()(const GlobalMethod *method, const ObjectList &args,
                                         const Class *returnType) = 0;
};

// A global function: exactly one of the three call targets is set. Its id
// is the global class's method count when it is made, so each one is added
// before the next is made.
class GlobalMethod : public Method
{
public:
    using RawFunction = SharedPtr<Object> (*)(void **args, const Class *returnType);
    using ListFunction = SharedPtr<Object> (*)(const ObjectList &args, const Class *returnType);

    GlobalMethod(GlobalMethodInvoker *invoker, const Argument &ret, const QString &name, const Signature &signature,
                 bool isStatic);
    GlobalMethod(ListFunction function, const Argument &ret, const QString &name, const Signature &signature);
    GlobalMethod(RawFunction function, const Argument &ret, const QString &name, const Signature &signature,
                 bool isStatic);

    RawFunction rawFunction() const { return m_raw; }
    ListFunction listFunction() const { return m_list; }
    GlobalMethodInvoker *invoker() const { return m_invoker; }

private:
    RawFunction m_raw = nullptr;
    ListFunction m_list = nullptr;
    GlobalMethodInvoker *m_invoker = nullptr;
    friend class GlobalClass;
};

class GlobalProperty : public Property
{
public:
    using Setter = bool (*)(void *value);
    using Getter = SharedPtr<Object> (*)(const Class *type);

    GlobalProperty(Setter setter, Getter getter, const Argument &type, const QString &name, unsigned flags);
    Setter setter() const { return m_setter; }
    Getter getter() const { return m_getter; }

private:
    Setter m_setter;
    Getter m_getter;
};

// "Wexel::Global", id 9: the home of global functions, properties, events
// and enums, which other code adds while the hook starts. It does not own
// them; they live as long as the process.
class GlobalClass : public Class
{
public:
    GlobalClass();

    void addMethod(GlobalMethod *method);
    // Puts the method in place of one with the same name and argument types
    // and returns that one; otherwise adds it and returns null.
    GlobalMethod *injectMethod(GlobalMethod *method);
    void addProperty(GlobalProperty *property);
    void addEvent(Event *event);
    void addEnum(Enum *e);
    const GlobalMethod *globalMethod(int index) const { return m_methods.value(index); }

    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    bool setProperty(int index, void *data, void *value) const override;
    SharedPtr<Object> getProperty(int index, void *data, const Class *type) const override;
    SharedPtr<Object> construct(int index, void **args) const override;
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    Event *createEvent(int index) const override;
    Enum *createEnum(int index) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;

private:
    enum Built { PropertiesBuilt = 1, MethodsBuilt = 2, EventsBuilt = 4, EnumsBuilt = 8 };

    QList<GlobalMethod *> m_methods;
    QList<GlobalProperty *> m_properties;
    QList<Event *> m_events;
    QList<Enum *> m_enums;
    mutable unsigned m_built = 0;
};

} // namespace Wexel
