#pragma once

#include "class.h"
#include "nativeobjectaccess.h"

namespace Wexel {

constexpr const char *WexelVariantClassName = "WexelVariant";

// The script class "WexelVariant": holds a native property value, casts it
// to int, bool or string, and reaches the properties of a nested native
// object.
class WexelVariantClass : public Class
{
public:
    WexelVariantClass();

    using Class::construct;
    using Class::invoke;

    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    // Refuses a value argument that is no variant with data, before any
    // slot is read.
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    bool canCastTo(const Class *target, bool toPointer) const override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    SharedPtr<Object> construct(int index, void **args) const override;

    // Takes the value over.
    SharedPtr<Object> wrapValue(NativeObjectAccessInterface::Value *value) const;
    static SharedPtr<Object> castStringToType(const QString &text, const Class *target);
};

// The class, made on first use: the GUI-object classes ask for it before
// they are built.
const WexelVariantClass *wexelVariantClass();

// Sets a property of a native object from the slots of a setNativeProperty
// call of the given form (0: a variant's value, 1: text, 2: int, 3: bool):
// the void object, or an empty handle when refused.
SharedPtr<Object> setNativePropertyFromSlots(NativeObjectAccessInterface *target, int form, void **args);
// Reads a property as a new variant; a type-3 value without an object gives
// the null variant.
SharedPtr<Object> nativePropertyAsVariant(NativeObjectAccessInterface *target, const char *name);

} // namespace Wexel
