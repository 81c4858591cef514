#pragma once

#include "class.h"
#include "nativeobject.h"

namespace Wexel {

class Namespace;

// The script class of one native type, in the namespace "Native" and the
// type's path below it. Its objects' data is the native object.
class NativeObjectClass : public Class
{
public:
    // Shared by namespace and normalized name; made on first use.
    static const NativeObjectClass *instanceFor(NativeObjectType *type, const Class *nativeBase);
    // Takes the native object over: primitives are consumed at once, an
    // object type's object is owned by the script object.
    static SharedPtr<Object> wrapObject(NativeObject *object, const Class *nativeBase);
    // "ui.forms.Button".
    static QString qualifiedName(const NativeObjectType *type);

    using Class::getProperty;
    using Class::invoke;
    using Class::setProperty;

    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    // Refuses an argument of another class before its slot is read.
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> getProperty(int index, void *data, const Class *type) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    bool canCastTo(const Class *target, bool toPointer) const override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                     const Property *property) const override;

private:
    NativeObjectClass(const QByteArray &name, Namespace *ns, NativeObjectType *type, const Class *nativeBase);
    int ownPropertyIndex(int index) const;
    int ownMethodIndex(int index) const;
    const Class *declaredClass(NativeObjectType *type) const;

    std::vector<NativeObjectType::PropertyDeclaration> m_properties;
    std::vector<NativeObjectType::MethodDeclaration> m_methods;
    NativeObjectType *m_type;
    const Class *m_nativeBase;
};

// "Native" below the global namespace and one namespace per path element,
// each made when missing (and announced while a hook exists).
Namespace *getNativeNamespace(const std::vector<IString> &path);

} // namespace Wexel
