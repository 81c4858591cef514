#pragma once

#include "methodlist.h"
#include "object.h"
#include "serializable.h"

#include <QString>

#include <list>

class QDataStream;

namespace Wexel {

class Constructor;
class Enum;
class Event;
class Interface;
class Method;
class Namespace;
class Property;
class ClassPrivate;

// The reflective description of one type the runner can see. Super class,
// delegates and member tables are resolved on first use and then kept.
class Class : public Serializable
{
public:
    enum OffsetType { PropertyOffset = 0, MethodOffset = 1, ConstructorOffset = 2,
                      EventOffset = 3, EnumOffset = 4 };

    static const Class *const uninitialized;
    static constexpr const char *ScopeSeparator = "::";

    Class(const char *name, Namespace *ns, bool registerIt);
    Class(const char *name, bool registerIt);
    Class();
    ~Class() override;
    Class(const Class &) = delete;
    Class &operator=(const Class &) = delete;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;
    virtual SharedPtr<Object> convertToInterface(SharedPtr<Object> object, const QString &name) const;
    virtual SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const;
    virtual SharedPtr<Object> invoke(SharedPtr<Object> self, const Method *method, void **args) const;
    virtual bool setProperty(int index, void *data, void *value) const;
    virtual bool setProperty(SharedPtr<Object> object, const Property *property, SharedPtr<Object> value) const;
    virtual SharedPtr<Object> getProperty(int index, void *data, const Class *type) const;
    virtual SharedPtr<Object> getProperty(SharedPtr<Object> object, const Property *property) const;
    virtual SharedPtr<Object> construct(int index, void **args) const;
    virtual SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const;
    virtual void deleteObjectData(void *data, const ObjectAttribute &attribute) const;
    virtual bool canConvertTo(const Class *target, bool fromPointer, bool toPointer,
                              void **converter = nullptr) const;
    virtual SharedPtr<Object> convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const;
    virtual bool compare(SharedPtr<Object> a, SharedPtr<Object> b) const;
    virtual bool sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) const;
    virtual bool canConvertToTolerant(const Class *target, bool fromPointer, bool toPointer,
                                      void **converter = nullptr) const;
    virtual SharedPtr<Object> convertToTolerant(SharedPtr<Object> object, const Class *target,
                                                bool toPointer) const;
    virtual QString realType(const QString &type) const;
    virtual void initSuperClass();
    virtual Constructor *createConstructor(int index) const;
    virtual Method *createMethod(int index) const;
    virtual Property *createProperty(int index) const;
    virtual Event *createEvent(int index) const;
    virtual Enum *createEnum(int index) const;
    virtual bool canCastTo(const Class *target, bool toPointer) const;
    virtual SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const;
    virtual bool canConvertToInternal(const Class *target, bool fromPointer, bool toPointer) const;
    virtual SharedPtr<Object> convertToInternal(SharedPtr<Object> object, const Class *target,
                                                bool toPointer) const;
    virtual bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                             const Property *property) const;
    virtual SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const;
    virtual SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                     const Method *method) const;
    virtual SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const;
    // The first constructor that the arguments fit, converting them if needed.
    SharedPtr<Object> construct(const ObjectList &args) const;

    void registerClass();
    int classId() const;
    QString className() const;
    const char *name() const;
    Namespace *nameSpace() const;
    QString fullyQualifiedClassName() const;
    void setSuperClass(const Class *super);
    const Class *super() const;
    int superClassOffset(OffsetType kind) const;
    int inheritanceDepth(const Class *ancestor) const;
    bool isSubClassOf(const Class *c) const;
    SharedPtr<Object> createNull() const;
    bool convert(SharedPtr<Object> object, void **out) const;

    int numConstructors() const;
    int numConstructorsInternal() const;
    int numMethods() const;
    int numMethodsInternal() const;
    int numProperties() const;
    int numEvents() const;
    int numEnums() const;
    const Constructor *constructor(int index) const;
    const Method *method(int index) const;
    const Property *property(int index) const;
    const Event *event(int index) const;
    const Enum *enumerator(int index) const;
    const Property *property(const QString &name) const;
    const Event *event(const QString &name) const;
    const Enum *enumerator(const QString &name) const;
    MethodList methods(const QString &name) const;
    // Whether the method of that number has the name; a class that knows
    // its members' names without making them answers without making it.
    virtual bool hasMethodName(int index, const QString &name) const;
    // Whether createConstructor and createMethod give a new member the
    // caller owns on every call, so that one can be made and let go.
    virtual bool makesMembersAnew() const;
    int lateAddMethod(Method *method);

    void setNumConstructors(int n);
    void setNumMethods(int n);
    void setNumProperties(int n);
    void setNumEvents(int n);
    void setNumEnums(int n);
    void addNature(int n);
    int natures() const;

    void addInterface(const Interface *interface);
    const Class *interfaceClass(const QString &name) const;

private:
    friend class ClassPrivate;
    ClassPrivate *d;
};

// A view of a class under an extra name; concrete interfaces name themselves.
class Interface : public Class
{
public:
    using Class::Class;
    SharedPtr<Object> convertToInterface(SharedPtr<Object> object, const QString &name) const override;
    virtual std::string intfName() const = 0;
};

class RemoteClassBase : public Class
{
public:
    explicit RemoteClassBase(int applicationContextId) : m_contextId(applicationContextId) {}
    int applicationContextId() const { return m_contextId; }

private:
    int m_contextId;
};

// Names of toolkit object types seen by the application adapter; a class
// without a hierarchy delegate whose name is listed uses the one for QObject.
void wexel_register_qobject_type(const char *name);
bool wexel_is_registered_qobject_type(const QString &name);

} // namespace Wexel
