#include "nativeobjectclass.h"

#include "argument.h"
#include "classregistrar.h"
#include "guiobjectclass.h"
#include "hook.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "signature.h"

namespace Wexel {

namespace {

// Newest message first, one per line.
class NativeError : public NativeObjectType::Error
{
public:
    bool isSet() const override { return m_set; }
    void set(const IString &message) override
    {
        m_set = true;
        const QString text = QString::fromUtf8(message.utf8());
        m_text = m_text.isEmpty() ? text : text + QLatin1Char('\n') + m_text;
    }
    // True when set, after handing the text to the inspector.
    bool report() const
    {
        if (m_set)
            Inspector::self()->setError(m_text);
        return m_set;
    }

private:
    bool m_set = false;
    QString m_text;
};

const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

Argument nativeTypeToArgument(NativeObjectType *type, const Class *nativeBase, const QString &name)
{
    if (!type)
        return Argument(name, primitive(Inspector::Void), ObjectAttribute::Value(), nullptr);
    const Class *cls = nullptr;
    switch (type->primitiveType()) {
    case NativeObjectType::PrimitiveShort:
        cls = primitive(Inspector::Short);
        break;
    case NativeObjectType::PrimitiveInt:
        cls = primitive(Inspector::Int);
        break;
    case NativeObjectType::PrimitiveLong:
    case NativeObjectType::PrimitiveUnsignedInt:
        cls = primitive(Inspector::Int64);
        break;
    case NativeObjectType::PrimitiveBoolean:
        cls = primitive(Inspector::Bool);
        break;
    case NativeObjectType::PrimitiveString:
        return Argument(name, primitive(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
    case NativeObjectType::PrimitiveDouble:
        cls = primitive(Inspector::Double);
        break;
    case NativeObjectType::NotPrimitive:
        cls = NativeObjectClass::instanceFor(type, nativeBase);
        break;
    default:
        return Argument();
    }
    return Argument(name, cls, ObjectAttribute::Value(), nullptr);
}

// A native object for one argument slot; the slot's class is checked before.
NativeObject *wexelValueToNativeObject(NativeObjectType *type, void *slot)
{
    if (!type || !slot)
        return nullptr;
    switch (type->primitiveType()) {
    case NativeObjectType::PrimitiveShort:
        return new PrimitiveShortObject(*static_cast<int16_t *>(slot));
    case NativeObjectType::PrimitiveInt:
        return new PrimitiveIntObject(*static_cast<int32_t *>(slot));
    case NativeObjectType::PrimitiveLong:
        return new PrimitiveLongObject(*static_cast<int64_t *>(slot));
    case NativeObjectType::PrimitiveBoolean:
        return new PrimitiveBooleanObject(*static_cast<bool *>(slot));
    case NativeObjectType::PrimitiveString:
        return new PrimitiveStringObject(IString::fromUtf8(static_cast<const char *>(slot)));
    case NativeObjectType::PrimitiveDouble:
        return new PrimitiveDoubleObject(*static_cast<double *>(slot));
    case NativeObjectType::PrimitiveUnsignedInt:
        return new PrimitiveUnsignedIntObject(uint32_t(*static_cast<int64_t *>(slot)));
    case NativeObjectType::NotPrimitive:
        return static_cast<NativeObject *>(slot);
    default:
        return nullptr;
    }
}

bool isPrimitiveKind(NativeObjectType *type)
{
    return type && type->primitiveType() != NativeObjectType::NotPrimitive;
}

// Drops what was made from script values; object arguments stay their owners'.
void releaseConverted(NativeObjectType *type, NativeObject *converted)
{
    if (converted && isPrimitiveKind(type))
        converted->deref();
}

SharedPtr<Object> nullOfClass(const Class *cls)
{
    return cls ? cls->createNull() : SharedPtr<Object>();
}

// Whether a script value may stand in a slot of the declared class.
bool fitsDeclared(const SharedPtr<Object> &value, const Class *declared)
{
    return value && value->type() && declared && value->isA(declared);
}

using PropertyDecl = NativeObjectType::PropertyDeclaration;
using MethodDecl = NativeObjectType::MethodDeclaration;
using ArgumentDecl = NativeObjectType::ArgumentDeclaration;

} // namespace

Namespace *getNativeNamespace(const std::vector<IString> &path)
{
    std::vector<QString> names{QStringLiteral("Native")};
    for (const IString &element : path)
        names.push_back(QString::fromUtf8(element.utf8()));
    Namespace *ns = Inspector::self()->globalNamespace();
    for (const QString &name : names) {
        Namespace *child = ns->getNamespace(name);
        if (!child) {
            child = new Namespace(ns, name);
            if (Hook *hook = Hook::instance())
                hook->registerNamespace(child);
        }
        ns = child;
    }
    return ns;
}

QString NativeObjectClass::qualifiedName(const NativeObjectType *type)
{
    QString result;
    for (const IString &element : type->nameSpace())
        result += QString::fromUtf8(element.utf8()) + QLatin1Char('.');
    return result + QString::fromUtf8(type->name().utf8());
}

const NativeObjectClass *NativeObjectClass::instanceFor(NativeObjectType *type, const Class *nativeBase)
{
    if (!type)
        return nullptr;
    Namespace *ns = getNativeNamespace(type->nameSpace());
    const QByteArray name = normalizedIdentifier(type->name().utf8());
    if (const Class *existing = ns->getClass(QString::fromUtf8(name)))
        return dynamic_cast<const NativeObjectClass *>(existing);
    ClassRegistrar scope;
    auto *cls = new NativeObjectClass(name, ns, type, nativeBase);
    // The classes the members name, now that this one can be found.
    for (const PropertyDecl &p : cls->m_properties) {
        if (p.type && !isPrimitiveKind(p.type))
            instanceFor(p.type, nativeBase);
    }
    for (const MethodDecl &m : cls->m_methods) {
        if (m.returnType && !isPrimitiveKind(m.returnType))
            instanceFor(m.returnType, nativeBase);
        for (const ArgumentDecl &a : m.arguments) {
            if (a.type && !isPrimitiveKind(a.type))
                instanceFor(a.type, nativeBase);
        }
    }
    return cls;
}

NativeObjectClass::NativeObjectClass(const QByteArray &name, Namespace *ns, NativeObjectType *type,
                                     const Class *nativeBase)
    : Class(name.constData(), ns, true),
      m_properties(type->properties()),
      m_methods(type->methods()),
      m_type(type),
      m_nativeBase(nativeBase)
{
    setNumConstructors(0);
    setNumEnums(0);
    setNumMethods(int(m_methods.size()));
    setNumProperties(int(m_properties.size()));
    setSuperClass(type->super() ? instanceFor(type->super(), nativeBase) : nativeBase);
}

int NativeObjectClass::ownPropertyIndex(int index) const
{
    const int own = index - (super() ? super()->numProperties() : 0);
    return own >= 0 && own < int(m_properties.size()) ? own : -1;
}

int NativeObjectClass::ownMethodIndex(int index) const
{
    const int own = index - (super() ? super()->numMethods() : 0);
    return own >= 0 && own < int(m_methods.size()) ? own : -1;
}

const Class *NativeObjectClass::declaredClass(NativeObjectType *type) const
{
    return nativeTypeToArgument(type, m_nativeBase, QString()).type();
}

Property *NativeObjectClass::createProperty(int index) const
{
    const int own = ownPropertyIndex(index);
    if (own < 0)
        return nullptr;
    const PropertyDecl &p = m_properties[size_t(own)];
    unsigned flags = Property::Readable;
    if (p.writable)
        flags |= Property::Writable;
    if (p.isStatic)
        flags |= Property::Static;
    return new Property(this, nativeTypeToArgument(p.type, m_nativeBase, QString()), QString::fromUtf8(p.name.utf8()),
                        flags, index);
}

Method *NativeObjectClass::createMethod(int index) const
{
    const int own = ownMethodIndex(index);
    if (own < 0)
        return nullptr;
    const MethodDecl &m = m_methods[size_t(own)];
    Signature signature;
    for (const ArgumentDecl &a : m.arguments)
        signature.append(nativeTypeToArgument(a.type, m_nativeBase, QString::fromUtf8(a.name.utf8())));
    return new Method(this, nativeTypeToArgument(m.returnType, m_nativeBase, QString()),
                      QString::fromUtf8(m.name.utf8()), signature, m.isStatic, index);
}

SharedPtr<Object> NativeObjectClass::wrapObject(NativeObject *object, const Class *nativeBase)
{
    if (!object)
        return SharedPtr<Object>();
    NativeObjectType *type = object->type();
    Inspector *inspector = Inspector::self();
    SharedPtr<Object> result;
    switch (type ? int(type->primitiveType()) : -1) {
    case NativeObjectType::PrimitiveShort:
        result = inspector->createPrimitive(int(int16_t(object->asInteger())));
        break;
    case NativeObjectType::PrimitiveInt:
        result = inspector->createPrimitive(int(object->asInteger()));
        break;
    case NativeObjectType::PrimitiveLong:
        result = inspector->createPrimitive(static_cast<long long>(object->asLong()));
        break;
    case NativeObjectType::PrimitiveBoolean:
        result = inspector->createPrimitive(object->asBoolean());
        break;
    case NativeObjectType::PrimitiveString:
        result = inspector->createPrimitive(object->asString().utf8());
        break;
    case NativeObjectType::PrimitiveDouble:
        result = inspector->createPrimitive(object->asDouble());
        break;
    case NativeObjectType::PrimitiveUnsignedInt:
        result = inspector->createPrimitive(int(int32_t(object->asUnsignedInt())));
        break;
    case NativeObjectType::NotPrimitive: {
        const NativeObjectClass *cls = instanceFor(type, nativeBase);
        result = cls->wrap(object, ObjectAttribute::Pointer());
        result->setAutoDelete(true);
        return result;
    }
    default:
        break;
    }
    object->deref();
    return result;
}

SharedPtr<Object> NativeObjectClass::getProperty(int index, void *data, const Class *) const
{
    const int own = ownPropertyIndex(index);
    if (own < 0)
        return SharedPtr<Object>();
    const PropertyDecl &p = m_properties[size_t(own)];
    NativeError error;
    NativeObject *result = m_type->getProperty(p.name, static_cast<NativeObject *>(data), error);
    if (error.report()) {
        if (result)
            result->deref();
        return SharedPtr<Object>();
    }
    if (result)
        return wrapObject(result, m_nativeBase);
    return p.type ? nullOfClass(instanceFor(p.type, m_nativeBase)) : createNull();
}

bool NativeObjectClass::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                                    const Property *) const
{
    const int own = ownPropertyIndex(index);
    if (own < 0)
        return false;
    const PropertyDecl &p = m_properties[size_t(own)];
    if (!fitsDeclared(value, declaredClass(p.type))) {
        Inspector::self()->setError(QStringLiteral("Cannot set property %1: the value is of another class")
                                        .arg(QString::fromUtf8(p.name.utf8())));
        return false;
    }
    void *slot = nullptr;
    value->type()->convert(value, &slot);
    NativeObject *target = p.isStatic || !object ? nullptr : static_cast<NativeObject *>(object->data());
    NativeObject *converted = wexelValueToNativeObject(p.type, slot);
    NativeError error;
    m_type->setProperty(p.name, target, converted, error);
    releaseConverted(p.type, converted);
    return !error.report();
}

SharedPtr<Object> NativeObjectClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                            const Method *method) const
{
    const int own = ownMethodIndex(index);
    if (own >= 0) {
        const MethodDecl &m = m_methods[size_t(own)];
        for (size_t k = 0; k < m.arguments.size() && k < size_t(args.size()); ++k) {
            if (!fitsDeclared(args.at(int(k)), declaredClass(m.arguments[k].type))) {
                Inspector::self()->setError(QStringLiteral("Cannot call %1(): argument %2 is of another class")
                                                .arg(QString::fromUtf8(m.name.utf8()))
                                                .arg(k));
                return SharedPtr<Object>();
            }
        }
    }
    return Class::invoke(index, self, args, method);
}

SharedPtr<Object> NativeObjectClass::invoke(int index, void *data, void **args, const Class *) const
{
    const int own = ownMethodIndex(index);
    if (own < 0)
        return SharedPtr<Object>();
    const MethodDecl &m = m_methods[size_t(own)];
    std::vector<NativeObject *> arguments;
    for (size_t k = 0; k < m.arguments.size(); ++k)
        arguments.push_back(wexelValueToNativeObject(m.arguments[k].type, args ? args[k] : nullptr));
    NativeError error;
    NativeObject *result = m_type->invoke(own, static_cast<NativeObject *>(data), arguments, error);
    for (size_t k = 0; k < m.arguments.size(); ++k)
        releaseConverted(m.arguments[k].type, arguments[k]);
    if (error.report()) {
        if (result)
            result->deref();
        return SharedPtr<Object>();
    }
    if (!m.returnType) {
        if (result)
            result->deref();
        return Inspector::self()->voidObject();
    }
    return result ? wrapObject(result, m_nativeBase) : nullOfClass(instanceFor(m.returnType, m_nativeBase));
}

void NativeObjectClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    if (data)
        static_cast<NativeObject *>(data)->deref();
}

bool NativeObjectClass::canCastTo(const Class *target, bool) const
{
    return target && target == primitive(Inspector::Char);
}

SharedPtr<Object> NativeObjectClass::castTo(SharedPtr<Object> object, const Class *target, bool) const
{
    if (!canCastTo(target, false))
        return createNull();
    const auto *native = static_cast<const NativeObject *>(object ? object->data() : nullptr);
    if (!native || !native->type())
        return target->createNull();
    const QString text = QStringLiteral("<%1 Object>").arg(qualifiedName(native->type()));
    return Inspector::self()->createPrimitive(text.toUtf8().constData());
}

namespace {
// Made on first use, kept to the end of the process.
NativeObjectType *primitiveSingleton(NativeObjectType::PrimitiveType type)
{
    static const char *const names[] = {"PrimitiveShort",  "PrimitiveInt",    "PrimitiveLong",
                                        "PrimitiveBoolean", "PrimitiveString", "PrimitiveDouble",
                                        "PrimitiveUnsignedInt"};
    static NativeObjectType *types[7] = {};
    if (!types[type])
        types[type] = new PrimitiveNativeObjectType(names[type], type);
    return types[type];
}
}

NativeObjectType *NativeObjectType::primitiveShort() { return primitiveSingleton(PrimitiveShort); }
NativeObjectType *NativeObjectType::primitiveInt() { return primitiveSingleton(PrimitiveInt); }
NativeObjectType *NativeObjectType::primitiveLong() { return primitiveSingleton(PrimitiveLong); }
NativeObjectType *NativeObjectType::primitiveBoolean() { return primitiveSingleton(PrimitiveBoolean); }
NativeObjectType *NativeObjectType::primitiveString() { return primitiveSingleton(PrimitiveString); }
NativeObjectType *NativeObjectType::primitiveDouble() { return primitiveSingleton(PrimitiveDouble); }
NativeObjectType *NativeObjectType::primitiveUnsignedInt() { return primitiveSingleton(PrimitiveUnsignedInt); }

} // namespace Wexel
