#pragma once

#include "class.h"
#include "enum.h"
#include "staticpropertydelegate.h"

#include <QtGlobal>

struct QMetaObject;
class QObject;

namespace Wexel {

class PropertyDeclaration;

namespace Binding {

// One C++ type as the object model holds it: a primitive class by id, a
// class by name or the class itself, the attribute flags and, for an enum
// value, the enum's C++ name ("Qt::AlignmentFlag").
struct TypeSpec
{
    enum Kind : quint8 { Primitive, Named, Own };
    enum : unsigned { ReferenceFlag = 1, PointerFlag = 2 };
    Kind kind;
    const char *name;
    int primitive;
    unsigned flags;
    const char *enumName;
    // A QFlags of the enum: any combination of its values.
    bool isFlags = false;
};

enum PrimitiveId { Short = 0, Int, Long, Bool, Char, Double, Int64, Void };

// No bound member takes more arguments than this.
constexpr int MaxArguments = 16;

// Fills the return type and then one entry per parameter.
using Describe = void (*)(TypeSpec *out);
// Calls the member on the native object with one native pointer per
// argument; gives a new heap copy, a pointer's target, or null for void.
using Thunk = void *(*)(void *object, void **args);

struct MethodRow
{
    const char *name;
    Thunk thunk;
    Describe describe;
    int arguments;
    bool isStatic;
    // The argument (from 1) whose object Qt takes over on success; -1 for
    // the object itself when its first argument is not null; 0 for none.
    int adopts = 0;
    // What Qt hands back to the script on success: the argument (from 1),
    // -1 for the result; 0 for nothing.
    int gives = 0;
    // Bit k: the object keeps the address of argument k + 1, which then
    // lives as long as the object.
    unsigned keeps = 0;
};

struct ConstructorRow
{
    Thunk thunk;
    Describe describe;
    int arguments;
    // The argument (from 1) that owns the new object when it is not null.
    int ownedBy = 0;
    // Bit k: the new object keeps the address of argument k + 1.
    unsigned keeps = 0;
};

// An enum of the class: from the meta-object's enumerator of that C++ name,
// or, where Qt has none, from a table ending with a null key.
struct EnumRow
{
    const char *name;
    const QMetaObject *metaObject;
    const Enum::Item *items;
    bool isMask;
};

// A public data member: get gives a copy of it, set (null for a const one)
// takes the new value as its one argument.
struct FieldRow
{
    const char *name;
    Thunk get;
    Thunk set;
    Describe describe;
};

struct PropertyRow
{
    const char *type;
    const char *name;
    const char *getter;
    const char *setter;
};

// A class the class derives from off its chain of first bases (QWidget's
// QPaintDevice): cast gives the address an object of that class holds from
// the one an object of this class holds.
struct BaseRow
{
    const char *name;
    void *(*cast)(void *data);
};

struct Tables
{
    // The script class to inherit from; a QObject class walks its Qt super
    // classes until one has a script class.
    const char *superName = nullptr;
    // The Qt meta-object of the class or namespace, for enums by name.
    const QMetaObject *metaObject = nullptr;
    // A QObject class: its objects hold their QObject address and it offers
    // the static meta-object.
    bool isQObject = false;
    const ConstructorRow *constructors = nullptr;
    int numConstructors = 0;
    const MethodRow *methods = nullptr;
    int numMethods = 0;
    const EnumRow *enums = nullptr;
    int numEnums = 0;
    const FieldRow *fields = nullptr;
    int numFields = 0;
    void (*destroy)(void *data, bool array) = nullptr;
    bool (*equal)(const void *a, const void *b) = nullptr;
    const BaseRow *bases = nullptr;
    int numBases = 0;
};

// A thunk's refusal of a call its object or arguments cannot take (an
// invalid value, a length past the text): the call gives no object and the
// message becomes the runner's last error. Returns the thunk's null result.
void *refuse(const char *message);

// The position rule's check: true when value lies in 0 ... extent - 1 (or
// 0 ... extent unless strict); else the call is refused with "Argument 1 of
// QPolygon::point is 7; the polygon has 5 points".
bool withinExtent(qint64 value, qint64 extent, bool strict, const char *member, int argument, const char *noun,
                  const char *elements);

// A native object of a class with a virtual destructor that a script makes
// is of a subclass whose constructor calls nativeMade and whose destructor
// calls nativeGone: the script's objects of it then go null, whoever deletes it.
void nativeMade(const void *object);
void nativeGone(const void *object);

// A free function of a Qt header as a global script method: call runs it
// through callFunction with its own thunk and description.
using FunctionCall = SharedPtr<Object> (*)(void **args, const Class *returnType);
void addFunction(const char *name, FunctionCall call, Describe describe, int arguments);
SharedPtr<Object> callFunction(const char *name, Thunk thunk, Describe describe, int arguments, void **args,
                               const Class *returnType);

// How the Qt adapter hands QObjects to scripts: wrap gives the object's one
// watched wrapper, of its own most-derived class; watchOwned watches the
// wrapper that owns what a script made, forgetOwned ends that watch before
// the owner deletes the object. Until the adapter sets them, QObjects are
// wrapped by their declared class and not watched.
struct QObjectWatch
{
    SharedPtr<Object> (*wrap)(QObject *object) = nullptr;
    void (*watchOwned)(QObject *object, Object *owner) = nullptr;
    void (*forgetOwned)(QObject *object) = nullptr;
};
void setQObjectWatch(const QObjectWatch &watch);

} // namespace Binding

class BindingClassPrivate;

// A script class of a Qt class whose members come from a binding table;
// its counts are those of the table.
class BindingClass : public Class
{
public:
    BindingClass(const char *name, const Binding::Tables &tables);
    ~BindingClass() override;

    void initSuperClass() override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    bool hasMethodName(int index, const QString &name) const override;
    bool makesMembersAnew() const override { return true; }
    Property *createProperty(int index) const override;
    Enum *createEnum(int index) const override;
    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    SharedPtr<Object> construct(int index, void **args) const override;
    using Class::construct;
    using Class::invoke;
    // The texts a member takes are checked first.
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;
    SharedPtr<Object> getProperty(int index, void *data, const Class *type) const override;
    bool setProperty(int index, void *data, void *value) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) const override;
    // An object passes as any class it derives from off its first bases,
    // as a view of the adjusted address that keeps the object alive; the
    // cast to a base comes before any delegate's conversion.
    bool canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter = nullptr) const override;
    SharedPtr<Object> convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    // The nearest binding class at or above cls whose table has a base that
    // is target or derives from it (an application's widget class as a
    // QPaintDevice through QWidget's table), or null.
    static const BindingClass *withBase(const Class *cls, const Class *target);
    // The object, of this class or a subclass, as that base.
    SharedPtr<Object> asBase(SharedPtr<Object> object, const Class *target) const;

    const Binding::Tables &tables() const;

private:
    BindingClassPrivate *d;
};

// Properties of a binding class read and written through its getter and
// setter methods, bound by name on first use.
class BindingPropertyDelegate : public StaticPropertyDelegate
{
public:
    BindingPropertyDelegate(const char *className, const Binding::PropertyRow *rows, int count);
    ~BindingPropertyDelegate() override;
    int numProperties() override { return m_count; }
    const PropertyDeclaration *propertyDeclaration(int i) override;

private:
    PropertyDeclaration **m_declarations;
    int m_count;
};

} // namespace Wexel
