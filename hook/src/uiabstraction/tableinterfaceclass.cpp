#include "tableinterfaceclass.h"

#include "classregistrar.h"
#include "inspector.h"
#include "method.h"
#include "property.h"
#include "tablerange.h"

namespace Wexel {

namespace {
QByteArray interfaceClassName(const QString &baseName, const char *suffix)
{
    return (baseName + QLatin1String(suffix)).toUtf8();
}

Argument intValue()
{
    return Argument(QString(), Inspector::self()->type(Inspector::Int), ObjectAttribute::Value(), nullptr);
}
}

TableInterfaceClass::TableInterfaceClass(const QString &baseName)
    : Interface(interfaceClassName(baseName, "_TableInterface").constData(), true), m_rangeClass(tableRangeClass())
{
    ClassRegistrar scope;
    setNumConstructors(0);
    setNumMethods(1);
    setNumProperties(2);
    setNumEvents(0);
    setNumEnums(0);
}

SharedPtr<Object> TableInterfaceClass::invoke(SharedPtr<Object> self, const Method *method, void **args) const
{
    if (!self || !method || method->id() != 0)
        return SharedPtr<Object>();
    TableRange *range = getRange(self, *static_cast<int *>(args[0]), *static_cast<int *>(args[1]),
                                 *static_cast<int *>(args[2]), *static_cast<int *>(args[3]));
    return range ? m_rangeClass->wrap(range, ObjectAttribute::Pointer()) : SharedPtr<Object>();
}

SharedPtr<Object> TableInterfaceClass::getProperty(SharedPtr<Object> object, const Property *property) const
{
    if (!object || !property)
        return SharedPtr<Object>();
    switch (property->index()) {
    case 0:
        return Inspector::self()->createPrimitive(rowCount(object));
    case 1:
        return Inspector::self()->createPrimitive(columnCount(object));
    default:
        return SharedPtr<Object>();
    }
}

Method *TableInterfaceClass::createMethod(int index) const
{
    if (index != 0)
        return nullptr;
    const Argument range(QString(), m_rangeClass, ObjectAttribute::Pointer(), nullptr);
    return new Method(this, range, QStringLiteral("getRange"), Signature(intValue(), intValue(), intValue(), intValue()),
                      false, 0);
}

Property *TableInterfaceClass::createProperty(int index) const
{
    static const char *const names[] = {"rowCount", "columnCount"};
    if (index != 0 && index != 1)
        return nullptr;
    return new Property(this, Argument(Inspector::self()->type(Inspector::Int), ObjectAttribute::Value()),
                        QString::fromLatin1(names[index]), Property::Readable, index);
}

std::string TableInterfaceClass::intfName() const
{
    return "Table";
}

TableCellInterfaceClass::TableCellInterfaceClass(const QString &baseName)
    : Interface(interfaceClassName(baseName, "_TableCellInterface").constData(), true)
{
    ClassRegistrar scope;
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(1);
    setNumEvents(0);
    setNumEnums(0);
}

SharedPtr<Object> TableCellInterfaceClass::getProperty(SharedPtr<Object> object, const Property *property) const
{
    if (!object || object->isNull() || !property || property->index() != 0)
        return SharedPtr<Object>();
    return parentTable(object);
}

Property *TableCellInterfaceClass::createProperty(int index) const
{
    if (index != 0)
        return nullptr;
    return new Property(this, Argument(Inspector::self()->type(Inspector::Void), ObjectAttribute::Pointer()),
                        QStringLiteral("parentTable"), Property::Readable, 0);
}

std::string TableCellInterfaceClass::intfName() const
{
    return "TableCell";
}

} // namespace Wexel
