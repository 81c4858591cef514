#pragma once

#include "argument.h"
#include "class.h"
#include "guiobject.h"
#include "signature.h"

#include <QtCore/QByteArray>

#include <list>
#include <vector>

namespace Wexel {

class PropertyProvider;

constexpr const char *GUIObjectBaseClassName = "GUIObject";

// Every byte that is no letter, digit or "_" becomes "_".
QByteArray normalizedIdentifier(const char *name);

// The class "GUIObject" every GUI-object class derives from; it has no
// members of its own.
class GUIObjectBaseClass : public Class
{
public:
    explicit GUIObjectBaseClass(Namespace *ns);
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override;
};

// The script class of the GUI objects of one type and namespace, built
// from the first such object and kept: later objects are served by what
// that one offered. Its objects' data is the GUI object, holding a
// reference on it.
class GUIObjectClass : public Class
{
public:
    struct MethodDescriptor
    {
        Argument returnArgument;
        QString name;
        Signature signature;
    };

    GUIObjectClass(const GUIObjectPtr &object, const QByteArray &name, Namespace *ns, const Class *super,
                   const Class *nativeBase);
    ~GUIObjectClass() override;

    // Empty handle for an empty pointer.
    static SharedPtr<Object> wrapGUIObject(const GUIObjectPtr &object, const Class *super, const Class *nativeBase);
    // The shared class of the object's namespace and type, made when missing.
    // A type whose name another kind of class holds is served by the given
    // super class when that is a GUI-object class, else by none.
    static const Class *classForObject(const GUIObjectPtr &object, const Class *super, const Class *nativeBase);
    static GUIObjectClass *createClassFromObject(const GUIObjectPtr &object, const Class *super,
                                                 const Class *nativeBase);
    static QByteArray normalizedClassName(const GUIObjectPtr &object);
    static GUIObjectPtr unwrapGUIObject(SharedPtr<Object> object)
    {
        if (!object || object->isNull())
            return GUIObjectPtr();
        void *data = nullptr;
        object->get(&data);
        return GUIObjectPtr(static_cast<GUIObject *>(data));
    }

    using Class::getProperty;
    using Class::invoke;

    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    // Refuses arguments of another class before any slot is read.
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> getProperty(int index, void *data, const Class *type) const override;
    // Takes a reference on the object; an empty handle for none.
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;

    const Class *nativeBaseClass() const { return m_nativeBase; }

private:
    // Whether the object still describes extension method own as the first
    // object did; says why not as the last error.
    bool offersMethod(const GUIObjectPtr &object, int own) const;
    SharedPtr<Object> invokeExtensionMethod(const GUIObjectPtr &object, int own, void **args) const;
    SharedPtr<Object> invokeNativeMethod(const GUIObjectPtr &object, int form, void **args) const;

    std::list<PropertyProvider *> m_providers;
    std::vector<MethodDescriptor> m_methods;
    // The first object's own descriptors, for the check above.
    std::vector<MethodInterface::MethodDescriptor> m_extensionMethods;
    bool m_nativeMethods = false;
    const Class *m_super;
    const Class *m_nativeBase;
};

} // namespace Wexel
