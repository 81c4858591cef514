#include "globalclass.h"

#include "inspector.h"

#include <vector>

namespace Wexel {

namespace {
const Class *globalClass()
{
    return Inspector::self()->globalClass();
}

int nextMethodId()
{
    const Class *g = globalClass();
    return g ? g->numMethods() : 0;
}

bool sameSignature(const Signature &a, const Signature &b)
{
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->type() != y->type() || !(x->attribute() == y->attribute()))
            return false;
    }
    return true;
}
}

GlobalMethod::GlobalMethod(GlobalMethodInvoker *invoker, const Argument &ret, const QString &name,
                           const Signature &signature, bool isStatic)
    : Method(globalClass(), ret, name, signature, isStatic, nextMethodId()), m_invoker(invoker)
{
}

GlobalMethod::GlobalMethod(ListFunction function, const Argument &ret, const QString &name,
                           const Signature &signature)
    : Method(globalClass(), ret, name, signature, true, nextMethodId()), m_list(function)
{
}

GlobalMethod::GlobalMethod(RawFunction function, const Argument &ret, const QString &name,
                           const Signature &signature, bool isStatic)
    : Method(globalClass(), ret, name, signature, isStatic, nextMethodId()), m_raw(function)
{
}

GlobalProperty::GlobalProperty(Setter setter, Getter getter, const Argument &type, const QString &name,
                               unsigned flags)
    : Property(globalClass(), type, name, flags, globalClass() ? globalClass()->numProperties() : 0),
      m_setter(setter), m_getter(getter)
{
}

GlobalClass::GlobalClass() : Class("Wexel::Global", true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEvents(0);
    setNumEnums(0);
}

void GlobalClass::addMethod(GlobalMethod *method)
{
    m_methods.append(method);
    if (m_built & MethodsBuilt)
        lateAddMethod(method);
    else
        setNumMethods(int(m_methods.size()));
}

GlobalMethod *GlobalClass::injectMethod(GlobalMethod *method)
{
    for (int i = 0; i < m_methods.size(); ++i) {
        GlobalMethod *old = m_methods.at(i);
        if (old->name() != method->name() || !sameSignature(old->signature(), method->signature()))
            continue;
        method->setId(old->id());
        m_methods[i] = method;
        return old;
    }
    addMethod(method);
    return nullptr;
}

void GlobalClass::addProperty(GlobalProperty *property)
{
    m_properties.append(property);
    setNumProperties(int(m_properties.size()));
}

void GlobalClass::addEvent(Event *event)
{
    m_events.append(event);
    setNumEvents(int(m_events.size()));
}

void GlobalClass::addEnum(Enum *e)
{
    m_enums.append(e);
    setNumEnums(int(m_enums.size()));
}

SharedPtr<Object> GlobalClass::invoke(int index, void *, void **args, const Class *returnType) const
{
    const GlobalMethod *m = m_methods.value(index);
    // Only the raw-pointer form can take raw pointers.
    if (index >= numMethods() || !m || !m->rawFunction())
        return SharedPtr<Object>();
    return m->rawFunction()(args, returnType);
}

bool GlobalClass::setProperty(int index, void *, void *value) const
{
    const GlobalProperty *p = index < numProperties() ? m_properties.value(index) : nullptr;
    return p && p->setter() && p->setter()(value);
}

SharedPtr<Object> GlobalClass::getProperty(int index, void *, const Class *type) const
{
    const GlobalProperty *p = index < numProperties() ? m_properties.value(index) : nullptr;
    return p && p->getter() ? p->getter()(type) : SharedPtr<Object>();
}

SharedPtr<Object> GlobalClass::construct(int, void **) const { return SharedPtr<Object>(); }

SharedPtr<Object> GlobalClass::wrap(void *, const ObjectAttribute &) const
{
    qFatal("GlobalClass::wrap called");
    return SharedPtr<Object>();
}

void GlobalClass::initSuperClass() { setSuperClass(nullptr); }
Constructor *GlobalClass::createConstructor(int) const { return nullptr; }

Method *GlobalClass::createMethod(int index) const
{
    m_built |= MethodsBuilt;
    return m_methods.value(index);
}

Property *GlobalClass::createProperty(int index) const
{
    m_built |= PropertiesBuilt;
    return m_properties.value(index);
}

Event *GlobalClass::createEvent(int index) const
{
    m_built |= EventsBuilt;
    return m_events.value(index);
}

Enum *GlobalClass::createEnum(int index) const
{
    m_built |= EnumsBuilt;
    return m_enums.value(index);
}

SharedPtr<Object> GlobalClass::invoke(int index, SharedPtr<Object>, const ObjectList &args, const Method *) const
{
    const GlobalMethod *m = index < numMethods() ? m_methods.value(index) : nullptr;
    if (!m)
        return SharedPtr<Object>();
    const Class *returnType = m->returnType().type();
    if (m->listFunction())
        return m->listFunction()(args, returnType);
    if (m->invoker())
        return (*m->invoker())(m, args, returnType);
    if (!m->rawFunction())
        return SharedPtr<Object>();
    std::vector<void *> data(size_t(args.size()), nullptr);
    for (int k = 0; k < args.size(); ++k) {
        const SharedPtr<Object> &a = args.at(k);
        if (a && a->type())
            a->type()->convert(a, &data[size_t(k)]);
    }
    return m->rawFunction()(data.data(), returnType);
}

} // namespace Wexel
