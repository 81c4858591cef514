#pragma once

#include "argument.h"
#include "object.h"

#include <QString>

namespace Wexel {

class Class;
class Method;

// What a property is made of: bound to methods, to functions, or by names
// that are resolved when first needed.
class PropertyDeclaration
{
public:
    using ReadFunction = SharedPtr<Object> (*)(SharedPtr<Object>);
    using WriteFunction = bool (*)(SharedPtr<Object>, SharedPtr<Object>);

    enum Flag : unsigned { Readable = 1, Writable = 2, Stored = 4, Static = 8 };

    PropertyDeclaration(const Class *owner, const Argument &type, const QString &name,
                        const Method *read, const Method *write, bool isStatic, bool stored);
    PropertyDeclaration(const Class *owner, const Argument &type, const QString &name,
                        ReadFunction read, WriteFunction write, bool isStatic, bool stored);
    PropertyDeclaration(const QString &className, const QString &typeName, const QString &name,
                        const QString &getterName, const QString &setterName, bool isStatic, bool stored);

    QString name() const { return m_name; }
    const Class *owner() const { return m_owner; }
    QString typeName() const { return m_typeName; }
    QString getterName() const { return m_getterName; }
    QString setterName() const { return m_setterName; }
    bool isSetUp() const { return m_setUp; }

    bool isReadable() const;
    bool isWritable() const;
    bool stored() const;
    bool isStatic() const;
    Argument type() const;
    const Method *readMethod() const;
    const Method *writeMethod() const;
    ReadFunction readFunction() const { return m_readFunction; }
    WriteFunction writeFunction() const { return m_writeFunction; }

    // Resolves a name-bound declaration; runs once.
    void lazySetup() const;

private:
    QString m_name;
    mutable Argument m_type;
    const Class *m_owner;
    mutable const Method *m_read = nullptr;
    mutable const Method *m_write = nullptr;
    ReadFunction m_readFunction = nullptr;
    WriteFunction m_writeFunction = nullptr;
    mutable unsigned m_flags = 0;
    QString m_typeName;
    QString m_getterName;
    QString m_setterName;
    mutable bool m_setUp = true;
};

} // namespace Wexel
