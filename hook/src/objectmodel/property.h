#pragma once

#include "argument.h"
#include "object.h"
#include "serializable.h"

#include <QString>

namespace Wexel {

class Class;
class PropertyDeclaration;

class Property : public Serializable
{
public:
    enum Flag : unsigned { Readable = 1, Writable = 2, Stored = 4, Static = 8 };

    Property(const Class *owner, const Argument &type, const QString &name, unsigned flags, int index);
    // Takes ownership of the declaration unless told that its maker keeps it
    // (a property delegate owns the declarations it hands out).
    Property(const Class *owner, const PropertyDeclaration *declaration, int index,
             bool ownsDeclaration = true);
    ~Property() override;
    Property(const Property &) = delete;
    Property &operator=(const Property &) = delete;

    QString name() const;
    Argument type() const;
    const Class *propertyClass() const;
    const Class *owner() const { return m_owner; }
    const PropertyDeclaration *declaration() const { return m_declaration; }
    bool isReadable() const;
    bool isWritable() const;
    bool stored() const;
    bool isStatic() const;
    int index() const { return m_index; }
    // Readable 1, writable 2, stored 4, static 8, from the declaration when there is one.
    unsigned flags() const;

    SharedPtr<Object> get(SharedPtr<Object> object) const;
    bool set(SharedPtr<Object> object, SharedPtr<Object> value) const;
    QString toString() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    const Class *m_owner;
    Argument m_type;
    const PropertyDeclaration *m_declaration = nullptr;
    bool m_ownsDeclaration = false;
    QString m_name;
    unsigned m_flags;
    int m_index;
};

// Whether the object may be used with the property; sets the error if not.
bool verifyPropertyAccess(SharedPtr<Object> object, const Property *property);

} // namespace Wexel
