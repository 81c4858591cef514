#include "propertydeclaration.h"

#include "class.h"
#include "inspector.h"
#include "method.h"

#include <cstdio>

namespace Wexel {

namespace {
unsigned flagsOf(bool readable, bool writable, bool isStatic, bool stored)
{
    return (readable ? PropertyDeclaration::Readable : 0u) | (writable ? PropertyDeclaration::Writable : 0u)
        | (isStatic ? PropertyDeclaration::Static : 0u) | (stored ? PropertyDeclaration::Stored : 0u);
}
}

PropertyDeclaration::PropertyDeclaration(const Class *owner, const Argument &type, const QString &name,
                                         const Method *read, const Method *write, bool isStatic, bool stored)
    : m_name(name), m_type(type), m_owner(owner), m_read(read), m_write(write),
      m_flags(flagsOf(read, write, isStatic, stored))
{
}

PropertyDeclaration::PropertyDeclaration(const Class *owner, const Argument &type, const QString &name,
                                         ReadFunction read, WriteFunction write, bool isStatic, bool stored)
    : m_name(name), m_type(type), m_owner(owner), m_readFunction(read), m_writeFunction(write),
      m_flags(flagsOf(read, write, isStatic, stored))
{
}

PropertyDeclaration::PropertyDeclaration(const QString &className, const QString &typeName, const QString &name,
                                         const QString &getterName, const QString &setterName, bool isStatic,
                                         bool stored)
    : m_name(name), m_owner(Inspector::self()->type(className)), m_flags(flagsOf(false, false, isStatic, stored)),
      m_typeName(typeName), m_getterName(getterName), m_setterName(setterName), m_setUp(false)
{
}

bool PropertyDeclaration::isReadable() const { lazySetup(); return m_flags & Readable; }
bool PropertyDeclaration::isWritable() const { lazySetup(); return m_flags & Writable; }
bool PropertyDeclaration::stored() const { lazySetup(); return m_flags & Stored; }
bool PropertyDeclaration::isStatic() const { lazySetup(); return m_flags & Static; }
Argument PropertyDeclaration::type() const { lazySetup(); return m_type; }
const Method *PropertyDeclaration::readMethod() const { lazySetup(); return m_read; }
const Method *PropertyDeclaration::writeMethod() const { lazySetup(); return m_write; }

void PropertyDeclaration::lazySetup() const
{
    if (m_setUp)
        return;
    m_setUp = true;
    const Class *undefined = Inspector::self()->type(Inspector::Undefined);
    // Without its class nobody can use the property: it stays inert.
    if (!m_owner) {
        m_type = Argument(undefined, 0, 0);
        return;
    }
    const Class *type = Inspector::self()->type(m_typeName);
    if (!type) {
        std::fprintf(stderr, "Property %s::%s has unknown type %s.\n", m_owner->name(),
                     m_name.toLocal8Bit().constData(), m_typeName.toLocal8Bit().constData());
        m_type = Argument(undefined, 0, 0);
        return;
    }
    m_type = Argument(type, 0, 0);
    if (!m_getterName.isEmpty()) {
        for (const Method *m : m_owner->methods(m_getterName)) {
            if (m->signature().isEmpty() && wexelidl_compare_args(m->returnType(), m_type)) {
                m_read = m;
                m_flags |= Readable;
                break;
            }
        }
    }
    if (!m_setterName.isEmpty()) {
        for (const Method *m : m_owner->methods(m_setterName)) {
            if (m->signature().size() == 1 && wexelidl_compare_args(m->signature().first(), m_type)) {
                m_write = m;
                m_flags |= Writable;
                break;
            }
        }
    }
    if (m_read && m_read->returnType().type() != m_type.type())
        m_type = Argument(m_read->returnType().type(), m_type.attribute());
    if (m_write && m_write->signature().first().type() != m_type.type())
        m_type = Argument(m_write->signature().first().type(), m_type.attribute());
}

} // namespace Wexel
