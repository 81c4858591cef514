#include "property.h"

#include "class.h"
#include "inspector.h"
#include "propertydeclaration.h"
#include "recordstream.h"

#include <QDataStream>

namespace Wexel {

Property::Property(const Class *owner, const Argument &type, const QString &name, unsigned flags, int index)
    : m_owner(owner), m_type(type), m_name(name), m_flags(flags), m_index(index)
{
}

Property::Property(const Class *owner, const PropertyDeclaration *declaration, int index,
                   bool ownsDeclaration)
    : m_owner(owner), m_declaration(declaration), m_ownsDeclaration(ownsDeclaration), m_flags(0), m_index(index)
{
}

Property::~Property()
{
    if (m_ownsDeclaration)
        delete m_declaration;
}

QString Property::name() const { return m_declaration ? m_declaration->name() : m_name; }
Argument Property::type() const { return m_declaration ? m_declaration->type() : m_type; }

const Class *Property::propertyClass() const
{
    return m_declaration ? m_declaration->owner() : m_owner;
}

bool Property::isReadable() const { return m_declaration ? m_declaration->isReadable() : m_flags & Readable; }
bool Property::isWritable() const { return m_declaration ? m_declaration->isWritable() : m_flags & Writable; }
bool Property::stored() const { return m_declaration ? m_declaration->stored() : m_flags & Stored; }
bool Property::isStatic() const { return m_declaration ? m_declaration->isStatic() : m_flags & Static; }

SharedPtr<Object> Property::get(SharedPtr<Object> object) const
{
    const Class *cls = propertyClass();
    if (!cls || !verifyPropertyAccess(object, this))
        return SharedPtr<Object>();
    return cls->getProperty(m_index, object, this);
}

bool Property::set(SharedPtr<Object> object, SharedPtr<Object> value) const
{
    const Class *cls = propertyClass();
    return cls && verifyPropertyAccess(object, this) && cls->setProperty(m_index, object, value, this);
}

QString Property::toString() const
{
    return type().typeText(false) + QLatin1Char(' ') + name();
}

bool verifyPropertyAccess(SharedPtr<Object> object, const Property *property)
{
    if (!property)
        return false;
    Inspector *inspector = Inspector::self();
    if (!object) {
        if (property->isStatic())
            return true;
        inspector->setError(QStringLiteral("Cannot access non-static property %1 without object reference")
                                .arg(property->name()));
        return false;
    }
    if (object->isNull()) {
        inspector->setError(QStringLiteral("Cannot access property %1 on null object reference").arg(property->name()));
        return false;
    }
    if (object->isInvalidated()) {
        inspector->setError(
            QStringLiteral("Cannot access property %1 on invalidated object reference").arg(property->name()));
        return false;
    }
    return true;
}

unsigned Property::flags() const
{
    return (isReadable() ? Readable : 0u) | (isWritable() ? Writable : 0u) | (stored() ? Stored : 0u)
        | (isStatic() ? Static : 0u);
}

void Property::writeObject(QDataStream &stream) const
{
    const Class *owner = propertyClass();
    stream << name();
    type().writeObject(stream);
    stream << RecordStream::classNameOf(owner) << qint32(RecordStream::namespaceIdOf(owner))
           << qint32(m_index) << quint32(flags());
}

void Property::readObject(QDataStream &stream)
{
    if (m_ownsDeclaration)
        delete m_declaration;
    m_declaration = nullptr;
    m_ownsDeclaration = false;
    QString ownerName;
    qint32 namespaceId = 0;
    qint32 index = 0;
    quint32 flags = 0;
    stream >> m_name;
    m_type.readObject(stream);
    stream >> ownerName >> namespaceId >> index >> flags;
    m_owner = RecordStream::classIn(namespaceId, ownerName);
    m_index = index;
    m_flags = flags;
}

} // namespace Wexel
