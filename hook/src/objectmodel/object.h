#pragma once

#include "objectattribute.h"
#include "objectlist.h"
#include "serializable.h"
#include "shared.h"

#include <QString>

class QDataStream;

namespace Wexel {

class Class;
class ComparisonDelegate;
class ConversionDelegate;
class Delegate;
class ObjectHierarchyDelegate;
class UserData;

// A script value: a counted envelope around an untyped native pointer whose
// class and attribute say what it is.
class Object : public Shared, public Serializable
{
public:
    Object(void *data, const Class *type, const ObjectAttribute &attribute);
    ~Object() override;

    virtual int numChildren();
    virtual SharedPtr<Object> child(int i);
    virtual SharedPtr<Object> childByName(const QString &name);
    virtual ObjectList children();
    virtual SharedPtr<Object> parent();
    virtual QString name();
    virtual QString qualifiedName();
    virtual void streamObject(QDataStream &stream);
    virtual void objectFromStream(QDataStream &stream);
    virtual QString toDebugString();
    virtual QString toString();
    virtual int toInteger();
    virtual long long toInt64();
    virtual double toDouble();
    virtual bool toBoolean();
    virtual void fromString(const QString &value);
    virtual void fromInteger(int value);
    virtual void fromInt64(long long value);
    virtual void fromDouble(double value);
    virtual void fromBoolean(bool value);
    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;
    virtual ObjectAttribute objectAttribute() const;
    virtual bool isNull() const;
    virtual SharedPtr<Object> castTo(const Class *target);
    virtual SharedPtr<Object> reference();
    virtual SharedPtr<Object> dereference();
    virtual int wrapperType();

    const Class *type() const { return m_class; }
    QString className() const;
    void get(void **out) const { *out = m_data; }
    void *data() const { return m_data; }
    void put(void *data);
    bool isA(const Class *c) const;
    bool compare(SharedPtr<Object> other);
    bool sameAs(SharedPtr<Object> other);

    void setAutoDelete(bool on) { m_autoDelete = on; }
    bool isAutoDelete() const { return m_autoDelete; }
    bool isInvalidated() const { return m_invalidated; }
    void setUserData(UserData *data) { m_userData = data; }
    UserData *userData() const { return m_userData; }
    void clearDelegates();
    // Lets a class retype an object it made (interface views).
    void setType(const Class *type) { m_class = type; }
    void setObjectAttribute(const ObjectAttribute &attribute) { m_attribute = attribute; }
    // An object that points into `origin`'s data keeps the object owning it
    // alive: always the root owner, so views of views form no chains.
    void keepAlive(const SharedPtr<Object> &origin)
    {
        if (!m_owner && origin && origin.data() != this)
            m_owner = origin->m_owner ? origin->m_owner : origin;
    }

    // The object whose data this one views, or null.
    const SharedPtr<Object> &owner() const { return m_owner; }

    // An object whose native data keeps the address of `kept`'s (a stream
    // over a device or a string) keeps it alive as long as it lives.
    void keep(const SharedPtr<Object> &kept)
    {
        if (kept && kept.data() != this)
            m_kept.push_back(kept);
    }

    int index() const { return m_index; }
    int generateIndex();

    static SharedPtr<Object> zombie();
    void invalidate();
    static void registerClassOfTheDead();
    static const Class *classOfTheDead();

    ConversionDelegate *conversionDelegate();
    ComparisonDelegate *comparisonDelegate();

private:
    ObjectHierarchyDelegate *hierarchyDelegate();
    Delegate *serializeDelegate();
    SharedPtr<Object> self() { return SharedPtr<Object>(this); }
    bool convertsThroughDelegate(int bit);
    SharedPtr<Object> convertedThroughClass(int classId);
    SharedPtr<Object> sharingView(const ObjectAttribute &attribute);

    void *m_data;
    UserData *m_userData = nullptr;
    // The object whose data a reference or dereference shares.
    SharedPtr<Object> m_owner;
    ObjectList m_kept;
    const Class *m_class;
    ObjectAttribute m_attribute;
    ObjectHierarchyDelegate *m_hierarchy = nullptr;
    Delegate *m_serialize = nullptr;
    ConversionDelegate *m_conversion = nullptr;
    ComparisonDelegate *m_comparison = nullptr;
    int m_index = -1;
    bool m_autoDelete : 1;
    bool m_invalidated : 1;
};

using ObjectPtr = SharedPtr<Object>;

// Bases for objects and classes of another application context; they only
// carry their extra field.
class RemoteObjectBase : public Object
{
public:
    RemoteObjectBase(const Class *type, unsigned remoteId)
        : Object(nullptr, type, ObjectAttribute::Value()), m_remoteId(remoteId) {}
    unsigned remoteObjectId() const { return m_remoteId; }

private:
    unsigned m_remoteId;
};

} // namespace Wexel
