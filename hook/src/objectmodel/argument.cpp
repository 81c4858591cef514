#include "argument.h"

#include "class.h"
#include "enum.h"
#include "inspector.h"
#include "recordstream.h"

#include <QDataStream>

namespace Wexel {

namespace {
// A parameter of a type nobody mapped is of the "undefined" class.
const Class *orUndefined(const Class *type)
{
    return type ? type : Inspector::self()->type(Inspector::Undefined);
}
}

Argument::Argument() : m_type(nullptr), m_enum(nullptr) {}

Argument::Argument(const QString &name, const Class *type, unsigned flags, int count)
    : m_name(name), m_type(orUndefined(type)), m_attribute(flags, count), m_enum(nullptr) {}

Argument::Argument(const Class *type, unsigned flags, int count)
    : Argument(QString(), type, flags, count) {}

Argument::Argument(const QString &name, const Class *type, const ObjectAttribute &attribute, const Enum *e)
    : m_name(name), m_type(orUndefined(type)), m_attribute(attribute), m_enum(e) {}

Argument::Argument(const Class *type, const ObjectAttribute &attribute)
    : Argument(QString(), type, attribute, nullptr) {}

Argument::Argument(const QString &name, const Class *type, const Enum *e, unsigned flags, int count)
    : m_name(name), m_type(orUndefined(type)), m_attribute(flags, count), m_enum(e) {}

Argument::Argument(const Class *type, const Enum *e, unsigned flags, int count)
    : Argument(QString(), type, e, flags, count) {}

Argument::Argument(const Argument &other) = default;
Argument &Argument::operator=(const Argument &other) = default;
Argument::~Argument() = default;

void Argument::writeObject(QDataStream &stream) const
{
    stream << m_name << RecordStream::classNameOf(m_type) << qint32(RecordStream::namespaceIdOf(m_type));
    m_attribute.writeObject(stream);
    stream << RecordStream::classNameOf(m_enum ? m_enum->enumClass() : nullptr)
           << (m_enum ? m_enum->name() : QString());
}

void Argument::readObject(QDataStream &stream)
{
    QString typeName;
    qint32 namespaceId = 0;
    stream >> m_name >> typeName >> namespaceId;
    m_type = RecordStream::classIn(namespaceId, typeName);
    m_attribute.readObject(stream);
    QString enumClassName;
    QString enumName;
    stream >> enumClassName >> enumName;
    const Class *enumClass = enumClassName.isNull() ? nullptr : Inspector::self()->type(enumClassName);
    m_enum = enumClass ? enumClass->enumerator(enumName) : nullptr;
}

namespace {
QString arrayMark(const ObjectAttribute &attribute)
{
    if (!attribute.isArray())
        return QString();
    return QStringLiteral(" [") + (attribute.count() > 0 ? QString::number(attribute.count()) : QString())
        + QLatin1Char(']');
}
}

QString Argument::typeText(bool withEnum) const
{
    if (!m_type)
        return QString();
    const unsigned flags = m_attribute.flags();
    QString text = m_type->className();
    if (withEnum && m_enum)
        text += QLatin1String(Class::ScopeSeparator) + m_enum->name();
    if (flags & ObjectAttribute::Const)
        text.prepend(QStringLiteral("const "));
    if (flags & ObjectAttribute::Reference)
        text += QLatin1Char('&');
    if (flags & ObjectAttribute::PointerFlag)
        text += QLatin1Char('*');
    if (flags & ObjectAttribute::ConstPointer)
        text += QStringLiteral(" const");
    return text + arrayMark(m_attribute);
}

QString Argument::parameterText() const
{
    const unsigned flags = m_attribute.flags();
    QString text;
    if (flags & ObjectAttribute::Const)
        text += QStringLiteral("const ");
    if (m_enum) {
        const Class *owner = m_enum->enumClass();
        // Enums of the global scope are written without a class.
        if (owner && owner != Inspector::self()->globalClass())
            text += owner->className() + QLatin1String(Class::ScopeSeparator);
        text += m_enum->name();
    } else if (m_type) {
        text += m_type->className();
    }
    if (flags & ObjectAttribute::Reference)
        text += QStringLiteral(" &");
    if (flags & ObjectAttribute::PointerFlag)
        text += QStringLiteral(" *");
    text += arrayMark(m_attribute);
    if (flags & ObjectAttribute::ConstPointer)
        text += QStringLiteral(" const");
    if (!m_name.isEmpty())
        text += QLatin1Char(' ') + m_name;
    return text;
}

} // namespace Wexel
