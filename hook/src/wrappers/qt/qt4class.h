#ifndef WEXEL_QT4CLASS_H
#define WEXEL_QT4CLASS_H

#include "class.h"
#include "enum.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>

#include <vector>

namespace Wexel {

// A script class built from a Qt meta-object: its own enumerators, readable
// properties and public methods, declared once and made into members only
// when asked for. Calls and property access go through the meta-object
// system; the declarations keep absolute meta-object indexes so that a call
// finds its Qt member without a search.
class Qt4Class : public Class
{
public:
    struct PropertyDecl
    {
        int index = -1;
        QByteArray name;
        int metaType = 0;
        QByteArray typeName;
        bool registeredEnum = false;
        bool writable = false;
    };
    struct MethodDecl
    {
        int index = -1;
        QByteArray name;
        QByteArray returnType;
        QList<QByteArray> parameterTypes;
    };
    struct EnumDecl
    {
        int index = -1;
        QByteArray name;
        // Ended by an item with a null key; the keys are Qt's static data.
        std::vector<Enum::Item> items;
    };

    // One prepared call argument; owns the value a conversion made.
    struct InvokeArgument
    {
        InvokeArgument() = default;
        ~InvokeArgument();
        InvokeArgument(const InvokeArgument &) = delete;
        InvokeArgument &operator=(const InvokeArgument &) = delete;
        QGenericArgument argument;
        QByteArray declaredType;
        void *value = nullptr;
        void (*release)(void *) = nullptr;
        // What Qt receives the address of when it takes a pointer or a byte.
        void *pointer = nullptr;
        char byte = 0;
    };
    static constexpr int MaxArguments = 10;
    // A value made for a call, freed through its meta type.
    struct MetaArgument
    {
        void *value;
        int metaType;
    };

    // Made only by QtClass::wrapClass, which registers the class first.
    explicit Qt4Class(const QMetaObject *metaObject);
    ~Qt4Class() override;

    void initSuperClass() override {}
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    // An object passes as a class its nearest bound super class derives from
    // off its first bases (an application's widget as a QPaintDevice).
    bool canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter = nullptr) const override;
    SharedPtr<Object> convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    Enum *createEnum(int index) const override;
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                     const Property *property) const override;
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    using Class::getProperty;
    using Class::invoke;
    using Class::setProperty;

    QByteArray qtClassName() const { return m_className; }
    int gadgetMetaType() const { return m_gadgetMetaType; }
    int numPropertyDecls() const { return int(m_properties.size()); }
    int numMethodDecls() const { return int(m_methods.size()); }

    const QMetaObject *getMetaObject(SharedPtr<Object> object) const;
    const PropertyDecl &getPropertyDecl(int index) const;
    const MethodDecl &getMethodDecl(int index) const;
    const EnumDecl &getEnumDecl(int index) const;
    bool getMetaProperty(const PropertyDecl &decl, SharedPtr<Object> object, QMetaProperty *out) const;
    bool getMetaMethod(const MethodDecl &decl, SharedPtr<Object> object, QMetaMethod *out) const;
    const Class *guessType(const QByteArray &typeName, unsigned *attribute, bool voidRule) const;
    const Enum *guessEnumerator(const QString &name) const;
    bool resolvePropertyType(const PropertyDecl &decl, unsigned *flags, const Class **cls,
                             unsigned *attribute) const;
    bool invokeMetaMethod(SharedPtr<Object> object, const QMetaMethod &method, QGenericReturnArgument ret,
                          const InvokeArgument *args) const;

    static const Class *qObjectType;
    static void floatDeleter(void *value);
    static void metaArgumentDeleter(void *record);

private:
    bool derivesFromQObject() const;
    void initEnums(const QMetaObject *metaObject);
    void initProperties(const QMetaObject *metaObject);
    void initMethods(const QMetaObject *metaObject);
    SharedPtr<Object> callAndConvert(SharedPtr<Object> self, const QMetaMethod &method, const Method *script,
                                     const InvokeArgument *args) const;
    void fillArgument(InvokeArgument *slot, SharedPtr<Object> argument, const QMetaMethod &method, int i) const;
    SharedPtr<Object> readDeclaredProperty(const PropertyDecl &decl, const QVariant &value,
                                           SharedPtr<Object> object, const Property *property) const;
    bool propertyVariant(const QMetaProperty &meta, SharedPtr<Object> value, const Property *property,
                         QVariant *out) const;

    QByteArray m_className;
    int m_gadgetMetaType = 0;
    std::vector<PropertyDecl> m_properties;
    std::vector<MethodDecl> m_methods;
    std::vector<EnumDecl> m_enums;
};

// One 8-bit or 16-bit value as a new owned script object.
SharedPtr<Object> wrapChar(char value);
SharedPtr<Object> wrapShort(short value);
// Builds the class of a user meta type's meta-object; built-in ids are left alone.
void wrapMetaObjectForMetaType(int metaType);

namespace QtClass {
// The script class of a meta-object: a registered class of its name wins.
const Class *wrapClass(const QMetaObject *metaObject);
// The classes of every registered user meta type with a meta-object.
void wrapExistingMetaTypes();
} // namespace QtClass

} // namespace Wexel

#endif // WEXEL_QT4CLASS_H
