#include "propertyprovider.h"

#include "class.h"
#include "datetime.h"
#include "datetimeclass.h"
#include "guiobjectproxy.h"
#include "inspector.h"
#include "nativeobject.h"
#include "nativeobjectclass.h"
#include "property.h"

#include <sstream>

namespace Wexel {

namespace {
const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

Argument propertyArgument(const Class *cls)
{
    const bool text = cls && cls == primitive(Inspector::Char);
    return Argument(cls, text ? ObjectAttribute::Pointer() : ObjectAttribute::Value());
}

SharedPtr<Object> nullOf(const Class *cls)
{
    return cls ? cls->createNull() : SharedPtr<Object>();
}
}

Property *PrimitivePropertyProvider::createProperty(int local, int offset) const
{
    if (local < 0 || local >= numProperties())
        return nullptr;
    const auto &entry = m_properties[size_t(local)];
    return new Property(wexelClass(), propertyArgument(entry.second), entry.first, Property::Readable,
                        local + offset);
}

SharedPtr<Object> PrimitivePropertyProvider::getProperty(int local, GUIObject *object, const Class *) const
{
    if (local < 0 || local >= numProperties())
        return SharedPtr<Object>();
    const auto &entry = m_properties[size_t(local)];
    const IString text = getPropertyValue(object, entry.first);
    if (text == PropertyInterface::UndefinedPropertyValue())
        return nullOf(entry.second);
    Inspector *inspector = Inspector::self();
    if (entry.second == primitive(Inspector::Int))
        return inspector->createPrimitive(text.toInt());
    if (entry.second == primitive(Inspector::Bool))
        return inspector->createPrimitive(text.toBool());
    if (entry.second && entry.second == objectModelDateTimeClass()) {
        DateTime value;
        std::istringstream in(text.utf8());
        in >> value;
        return wrapDateTime(value);
    }
    return inspector->createPrimitive(text.utf8());
}

TypePropertyProvider::TypePropertyProvider(const Class *cls)
    : PrimitivePropertyProvider(cls, {{QStringLiteral("type"), primitive(Inspector::Char)}})
{
}

IString TypePropertyProvider::getPropertyValue(GUIObject *object, const QString &) const
{
    return IString::fromUtf8(object ? object->type() : "");
}

namespace {
PrimitivePropertyProvider::PropertyList declaredProperties(const GUIObjectPtr &object)
{
    PrimitivePropertyProvider::PropertyList list;
    for (const PropertyInterface::Property &p : GUIObjectProxy(object).properties()) {
        const Class *cls = nullptr;
        switch (p.kind) {
        case 0:
            cls = primitive(Inspector::Char);
            break;
        case 1:
            cls = primitive(Inspector::Int);
            break;
        case 2:
            cls = primitive(Inspector::Bool);
            break;
        case 3:
            cls = objectModelDateTimeClass();
            break;
        default:
            break;
        }
        list.emplace_back(QString::fromStdString(p.name), cls);
    }
    return list;
}
}

DefaultPropertyProvider::DefaultPropertyProvider(const Class *cls, const GUIObjectPtr &object)
    : PrimitivePropertyProvider(cls, declaredProperties(object))
{
}

IString DefaultPropertyProvider::getPropertyValue(GUIObject *object, const QString &name) const
{
    return GUIObjectProxy(GUIObjectPtr(object)).property(name.toStdString());
}

Property *NativeObjectPropertyProvider::createProperty(int local, int offset) const
{
    if (local != 0)
        return nullptr;
    return new Property(wexelClass(), Argument(primitive(Inspector::Void), ObjectAttribute::Value()),
                        QStringLiteral("nativeObject"), Property::Readable, local + offset);
}

SharedPtr<Object> NativeObjectPropertyProvider::getProperty(int local, GUIObject *object, const Class *) const
{
    if (local != 0)
        return SharedPtr<Object>();
    auto *access = iface_cast<NativeObjectAccessInterface2>(object);
    if (NativeObject *native = access ? access->nativeObject() : nullptr)
        return NativeObjectClass::wrapObject(native, m_nativeBase);
    return nullOf(primitive(Inspector::Undefined));
}

SplitterPropertyProvider::SplitterPropertyProvider(const Class *cls)
    : PrimitivePropertyProvider(cls, {{QStringLiteral("position"), primitive(Inspector::Int)},
                                      {QStringLiteral("orientation"), primitive(Inspector::Char)}})
{
}

IString SplitterPropertyProvider::getPropertyValue(GUIObject *object, const QString &name) const
{
    // An object of the class that is no splitter (any more) has no texts.
    auto *splitter = iface_cast<SplitterInterface>(object);
    if (!splitter)
        return IString("");
    if (name == QLatin1String("position"))
        return IString::fromInt(splitter->position());
    if (name == QLatin1String("orientation"))
        return IString(splitter->orientation() == SplitterInterface::Horizontal ? "horizontal" : "vertical");
    return IString("");
}

} // namespace Wexel
