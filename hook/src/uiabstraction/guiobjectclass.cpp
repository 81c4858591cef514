#include "guiobjectclass.h"

#include "classregistrar.h"
#include "extension.h"
#include "guiobjectproxy.h"
#include "guiobjecttableinterface.h"
#include "hook.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "nativeobject.h"
#include "nativeobjectaccess.h"
#include "property.h"
#include "propertyprovider.h"
#include "wexelvariantclass.h"

#include <QtCore/QSet>

namespace Wexel {

namespace {
const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

const Class *classNamed(const char *name)
{
    return Inspector::self()->type(QString::fromLatin1(name));
}

Argument textArgument(const QString &name)
{
    return Argument(name, primitive(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
}

Argument valueArgument(const QString &name, Inspector::PrimitiveTypes type)
{
    return Argument(name, primitive(type), ObjectAttribute::Value(), nullptr);
}

Argument returnArgument(int kind)
{
    switch (kind) {
    case MethodInterface::Text:
        return textArgument(QString());
    case MethodInterface::Integer:
        return valueArgument(QString(), Inspector::Int);
    case MethodInterface::Boolean:
        return valueArgument(QString(), Inspector::Bool);
    case MethodInterface::Object:
        return Argument(QString(), classNamed(GUIObjectBaseClassName), ObjectAttribute::Pointer(), nullptr);
    default:
        return Argument();
    }
}

Argument parameterArgument(int kind, const QString &name)
{
    switch (kind) {
    case MethodInterface::Text:
        return textArgument(name);
    case MethodInterface::Integer:
        return valueArgument(name, Inspector::Int);
    case MethodInterface::Boolean:
        return valueArgument(name, Inspector::Bool);
    default:
        return Argument();
    }
}

const char *text(void *slot)
{
    return slot ? static_cast<const char *>(slot) : "";
}

// The namespace name the object asks for, else its extension's.
QString namespaceName(const GUIObjectPtr &object)
{
    if (auto *ns = iface_cast<NamespaceInterface>(object)) {
        const QString name = QString::fromUtf8(ns->nameSpace().utf8());
        if (!name.isEmpty())
            return name;
    }
    if (const Extension *extension = object->extension()) {
        const std::string &name = extension->nameSpace().empty() ? extension->name() : extension->nameSpace();
        return QString::fromStdString(name);
    }
    return QString();
}

Namespace *namespaceFor(const QString &name, bool create)
{
    Namespace *global = Inspector::self()->globalNamespace();
    if (name.isEmpty())
        return global;
    Namespace *ns = global->getNamespace(name);
    if (!ns && create) {
        ns = new Namespace(global, name);
        if (Hook *hook = Hook::instance())
            hook->registerNamespace(ns);
    }
    return ns;
}

bool sameShape(const MethodInterface::MethodDescriptor &a, const MethodInterface::MethodDescriptor &b)
{
    if (a.hasReturnValue != b.hasReturnValue || a.returnKind != b.returnKind || a.name != b.name
        || a.arguments.size() != b.arguments.size())
        return false;
    auto x = a.arguments.begin();
    for (auto y = b.arguments.begin(); y != b.arguments.end(); ++x, ++y) {
        if (x->kind != y->kind)
            return false;
    }
    return true;
}

// The value slot of a WexelVariant argument is read as a native value, so
// only a variant that holds one may stand there.
bool isVariantWithValue(const SharedPtr<Object> &value)
{
    const Class *variant = classNamed(WexelVariantClassName);
    return value && variant && value->type() == variant && value->data();
}
} // namespace

QByteArray normalizedIdentifier(const char *name)
{
    QByteArray result(name ? name : "");
    for (char &c : result) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep)
            c = '_';
    }
    return result;
}

GUIObjectBaseClass::GUIObjectBaseClass(Namespace *ns) : Class(GUIObjectBaseClassName, ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

void GUIObjectBaseClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    if (data)
        static_cast<GUIObject *>(data)->deref();
}

void GUIObjectBaseClass::initSuperClass()
{
    setSuperClass(nullptr);
}

GUIObjectClass::GUIObjectClass(const GUIObjectPtr &object, const QByteArray &name, Namespace *ns,
                               const Class *super, const Class *nativeBase)
    : Class(name.constData(), ns, true), m_super(super), m_nativeBase(nativeBase)
{
    const GUIObjectProxy proxy(object);
    const int count = proxy.numMethods();
    for (int k = 0; k < count; ++k) {
        const MethodInterface::MethodDescriptor d = proxy.method(k);
        MethodDescriptor own;
        own.returnArgument = d.hasReturnValue ? returnArgument(d.returnKind)
                                              : Argument(primitive(Inspector::Void), ObjectAttribute::Value());
        own.name = QString::fromUtf8(d.name.utf8());
        for (const MethodInterface::ArgumentDescriptor &a : d.arguments)
            own.signature.append(parameterArgument(a.kind, QString::fromUtf8(a.name.utf8())));
        m_methods.push_back(own);
        m_extensionMethods.push_back(d);
    }
    if (iface_cast<NativeObjectAccessInterface>(object)) {
        m_nativeMethods = true;
        const Class *variant = classNamed(WexelVariantClassName);
        const Argument name = textArgument(QStringLiteral("name"));
        const Argument voidResult(primitive(Inspector::Void), ObjectAttribute::Value());
        m_methods.push_back({Argument(QString(), variant, ObjectAttribute::Pointer(), nullptr),
                             QStringLiteral("nativeProperty"), Signature(name)});
        m_methods.push_back({voidResult, QStringLiteral("setNativeProperty"),
                             Signature(name, Argument(QStringLiteral("value"), variant, ObjectAttribute::Pointer(),
                                                      nullptr))});
        m_methods.push_back({voidResult, QStringLiteral("setNativeProperty"),
                             Signature(name, textArgument(QStringLiteral("sValue")))});
        m_methods.push_back({voidResult, QStringLiteral("setNativeProperty"),
                             Signature(name, valueArgument(QStringLiteral("iValue"), Inspector::Int))});
        m_methods.push_back({voidResult, QStringLiteral("setNativeProperty"),
                             Signature(name, valueArgument(QStringLiteral("bValue"), Inspector::Bool))});
    }
    if (object) {
        m_providers.push_back(new TypePropertyProvider(this));
        if (iface_cast<PropertyInterface>(object))
            m_providers.push_back(new DefaultPropertyProvider(this, object));
        if (iface_cast<NativeObjectAccessInterface2>(object))
            m_providers.push_back(new NativeObjectPropertyProvider(this, nativeBase));
        if (iface_cast<SplitterInterface>(object))
            m_providers.push_back(new SplitterPropertyProvider(this));
    }
    int properties = 0;
    for (const PropertyProvider *p : m_providers)
        properties += p->numProperties();
    setNumConstructors(0);
    setNumEnums(0);
    setNumMethods(int(m_methods.size()));
    setNumProperties(properties);
}

GUIObjectClass::~GUIObjectClass()
{
    for (PropertyProvider *p : m_providers)
        delete p;
}

QByteArray GUIObjectClass::normalizedClassName(const GUIObjectPtr &object)
{
    return normalizedIdentifier(object ? object->type() : "");
}

const Class *GUIObjectClass::classForObject(const GUIObjectPtr &object, const Class *super, const Class *nativeBase)
{
    if (!object)
        return nullptr;
    const QString name = QString::fromUtf8(normalizedClassName(object));
    if (Namespace *ns = namespaceFor(namespaceName(object), false)) {
        if (const Class *existing = ns->getClass(name)) {
            if (dynamic_cast<const GUIObjectClass *>(existing))
                return existing;
            // Another kind of class would read the GUI object as its own data.
            static QSet<QString> warned;
            const QString qualified = existing->fullyQualifiedClassName();
            if (!warned.contains(qualified)) {
                warned.insert(qualified);
                Log::warning("%s: extension type name is taken by another class", qPrintable(qualified));
            }
            return dynamic_cast<const GUIObjectClass *>(super) ? super : nullptr;
        }
    }
    ClassRegistrar scope;
    return createClassFromObject(object, super, nativeBase);
}

GUIObjectClass *GUIObjectClass::createClassFromObject(const GUIObjectPtr &object, const Class *super,
                                                      const Class *nativeBase)
{
    // The variant must be known before the native-property methods name it.
    if (iface_cast<NativeObjectAccessInterface>(object))
        wexelVariantClass();
    Namespace *ns = namespaceFor(object ? namespaceName(object) : QString(), true);
    auto *cls = new GUIObjectClass(object, normalizedClassName(object), ns, super, nativeBase);
    if (iface_cast<TableInterface>(object))
        cls->addInterface(new GUIObjectTableInterfaceClass(cls->className()));
    if (iface_cast<TableCellInterface>(object))
        cls->addInterface(new GUIObjectTableCellInterfaceClass(cls->className()));
    return cls;
}

SharedPtr<Object> GUIObjectClass::wrapGUIObject(const GUIObjectPtr &object, const Class *super,
                                                const Class *nativeBase)
{
    const Class *cls = classForObject(object, super, nativeBase);
    if (!cls)
        return SharedPtr<Object>();
    return cls->wrap(object.object(), ObjectAttribute::Pointer());
}

SharedPtr<Object> GUIObjectClass::wrap(void *data, const ObjectAttribute &attribute) const
{
    if (!data)
        return SharedPtr<Object>();
    static_cast<GUIObject *>(data)->ref();
    SharedPtr<Object> object = Class::wrap(data, attribute);
    object->setAutoDelete(true);
    return object;
}

void GUIObjectClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    if (data)
        static_cast<GUIObject *>(data)->deref();
}

void GUIObjectClass::initSuperClass()
{
    if (m_super) {
        setSuperClass(m_super);
        return;
    }
    const QString own = className();
    if (own == QLatin1String(GUIObjectBaseClassName) || own == QLatin1String("QtGUIObject"))
        setSuperClass(nullptr);
    else
        setSuperClass(classNamed(GUIObjectBaseClassName));
}

Method *GUIObjectClass::createMethod(int index) const
{
    const int own = index - superClassOffset(MethodOffset);
    if (own < 0 || own >= int(m_methods.size()))
        return nullptr;
    const MethodDescriptor &m = m_methods[size_t(own)];
    return new Method(this, m.returnArgument, m.name, m.signature, false, index);
}

Property *GUIObjectClass::createProperty(int index) const
{
    int local = index - superClassOffset(PropertyOffset);
    if (local < 0)
        return nullptr;
    for (const PropertyProvider *p : m_providers) {
        if (local < p->numProperties())
            return p->createProperty(local, index - local);
        local -= p->numProperties();
    }
    return nullptr;
}

SharedPtr<Object> GUIObjectClass::getProperty(int index, void *data, const Class *type) const
{
    int local = index - superClassOffset(PropertyOffset);
    if (local < 0)
        return SharedPtr<Object>();
    for (const PropertyProvider *p : m_providers) {
        if (local < p->numProperties())
            return p->getProperty(local, static_cast<GUIObject *>(data), type);
        local -= p->numProperties();
    }
    return SharedPtr<Object>();
}

bool GUIObjectClass::offersMethod(const GUIObjectPtr &object, int own) const
{
    const GUIObjectProxy proxy(object);
    if (proxy.numMethods() == int(m_extensionMethods.size())
        && sameShape(proxy.method(own), m_extensionMethods[size_t(own)]))
        return true;
    Inspector::self()->setError(QStringLiteral("%1: object does not offer method %2")
                                    .arg(fullyQualifiedClassName(), m_methods[size_t(own)].name));
    return false;
}

SharedPtr<Object> GUIObjectClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                         const Method *method) const
{
    const int own = index - superClassOffset(MethodOffset);
    if (own >= 0 && own < int(m_methods.size())) {
        const Signature &signature = m_methods[size_t(own)].signature;
        int k = 0;
        for (auto a = signature.begin(); a != signature.end() && k < args.size(); ++a, ++k) {
            const Class *declared = a->type();
            const SharedPtr<Object> &value = args.at(k);
            // An argument of no class is passed on as an empty text, unread.
            const bool fits = !declared
                              || (value && value->type() && value->isA(declared)
                                  && (declared != classNamed(WexelVariantClassName) || isVariantWithValue(value)));
            if (!fits) {
                Inspector::self()->setError(QStringLiteral("Cannot call %1(): argument %2 is of another class")
                                                .arg(m_methods[size_t(own)].name)
                                                .arg(k));
                return SharedPtr<Object>();
            }
        }
    }
    return Class::invoke(index, self, args, method);
}

SharedPtr<Object> GUIObjectClass::invoke(int index, void *data, void **args, const Class *) const
{
    const int own = index - superClassOffset(MethodOffset);
    const GUIObjectPtr object(static_cast<GUIObject *>(data));
    const int extensionMethods = int(m_extensionMethods.size());
    if (own < 0 || !object)
        return SharedPtr<Object>();
    if (own < extensionMethods)
        return offersMethod(object, own) ? invokeExtensionMethod(object, own, args) : SharedPtr<Object>();
    if (m_nativeMethods && own < extensionMethods + 5)
        return invokeNativeMethod(object, own - extensionMethods, args);
    return SharedPtr<Object>();
}

SharedPtr<Object> GUIObjectClass::invokeExtensionMethod(const GUIObjectPtr &object, int own, void **args) const
{
    const GUIObjectProxy proxy(object);
    const MethodInterface::MethodDescriptor d = proxy.method(own);
    std::vector<IString> texts;
    int k = 0;
    for (const MethodInterface::ArgumentDescriptor &a : d.arguments) {
        void *slot = args ? args[k++] : nullptr;
        switch (a.kind) {
        case MethodInterface::Text:
            texts.push_back(IString::fromUtf8(text(slot)));
            break;
        case MethodInterface::Integer:
            texts.push_back(slot ? IString::fromInt(*static_cast<int *>(slot)) : IString(""));
            break;
        case MethodInterface::Boolean:
            texts.push_back(slot ? IString::fromBool(*static_cast<bool *>(slot)) : IString(""));
            break;
        default:
            texts.push_back(IString(""));
            break;
        }
    }
    const MethodInterface::ReturnValue result = proxy.invoke(own, texts);
    Inspector *inspector = Inspector::self();
    switch (d.returnKind) {
    case MethodInterface::Text:
        return inspector->createPrimitive(result.text.c_str());
    case MethodInterface::Integer:
        return inspector->createPrimitive(result.integer);
    case MethodInterface::Boolean:
        return inspector->createPrimitive(result.boolean);
    case MethodInterface::Object:
        if (result.object)
            return wrapGUIObject(result.object, super(), m_nativeBase);
        return super() ? super()->createNull() : SharedPtr<Object>();
    default:
        return SharedPtr<Object>();
    }
}

SharedPtr<Object> GUIObjectClass::invokeNativeMethod(const GUIObjectPtr &object, int form, void **args) const
{
    // An object of the class that has no native access (any more).
    auto *access = iface_cast<NativeObjectAccessInterface>(object);
    if (!access || !args)
        return SharedPtr<Object>();
    if (form == 0)
        return nativePropertyAsVariant(access, text(args[0]));
    return setNativePropertyFromSlots(access, form - 1, args);
}

} // namespace Wexel
