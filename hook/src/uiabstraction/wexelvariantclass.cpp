#include "wexelvariantclass.h"

#include "argument.h"
#include "classregistrar.h"
#include "constructor.h"
#include "inspector.h"
#include "method.h"
#include "signature.h"

namespace Wexel {

namespace {
using Value = NativeObjectAccessInterface::Value;

const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

Argument stringArgument(const char *name)
{
    return Argument(QString::fromLatin1(name), primitive(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
}

Argument valueArgument(const char *name, Inspector::PrimitiveTypes type)
{
    return Argument(QString::fromLatin1(name), primitive(type), ObjectAttribute::Value(), nullptr);
}

const char *text(void *slot)
{
    return slot ? static_cast<const char *>(slot) : "";
}
}

WexelVariantClass::WexelVariantClass() : Class(WexelVariantClassName, true)
{
    setNumConstructors(3);
    setNumMethods(5);
    setNumProperties(0);
    setNumEnums(0);
}

Constructor *WexelVariantClass::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(stringArgument("sValue")), 0);
    case 1:
        return new Constructor(this, Signature(valueArgument("nValue", Inspector::Int)), 1);
    case 2:
        return new Constructor(this, Signature(valueArgument("bValue", Inspector::Bool)), 2);
    default:
        return nullptr;
    }
}

Method *WexelVariantClass::createMethod(int index) const
{
    const Argument variant(this, ObjectAttribute::Pointer());
    const Argument none(primitive(Inspector::Void), ObjectAttribute::Value());
    const Argument name = stringArgument("name");
    const QString set = QStringLiteral("setNativeProperty");
    switch (index) {
    case 0:
        return new Method(this, variant, QStringLiteral("nativeProperty"), Signature(name), false, 0);
    case 1:
        return new Method(this, none, set,
                          Signature(name, Argument(QStringLiteral("value"), this, ObjectAttribute::Pointer(), nullptr)),
                          false, 1);
    case 2:
        return new Method(this, none, set, Signature(name, stringArgument("sValue")), false, 2);
    case 3:
        return new Method(this, none, set, Signature(name, valueArgument("iValue", Inspector::Int)), false, 3);
    case 4:
        return new Method(this, none, set, Signature(name, valueArgument("bValue", Inspector::Bool)), false, 4);
    default:
        return nullptr;
    }
}

SharedPtr<Object> WexelVariantClass::wrapValue(Value *value) const
{
    SharedPtr<Object> object = wrap(value, ObjectAttribute::Pointer());
    object->setAutoDelete(true);
    return object;
}

SharedPtr<Object> WexelVariantClass::construct(int index, void **args) const
{
    if (index < 0 || index > 2 || !args || !args[0])
        return SharedPtr<Object>();
    auto *value = new Value;
    value->type = index;
    if (index == 0)
        value->stringValue = IString::fromUtf8(text(args[0]));
    else if (index == 1)
        value->intValue = *static_cast<int *>(args[0]);
    else
        value->boolValue = *static_cast<bool *>(args[0]);
    return wrapValue(value);
}

SharedPtr<Object> WexelVariantClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                            const Method *method) const
{
    if (index == 1 && args.size() == 2) {
        const SharedPtr<Object> &value = args.at(1);
        if (!value || !value->isA(this) || !value->data())
            return SharedPtr<Object>();
    }
    return Class::invoke(index, self, args, method);
}

SharedPtr<Object> WexelVariantClass::invoke(int index, void *data, void **args, const Class *) const
{
    auto *value = static_cast<Value *>(data);
    if (index == 0) {
        if (!value || value->type != NativeObjectAccessInterface::Object) {
            Inspector::self()->setError(QStringLiteral("Cannot call property() function on non-object types"));
            return SharedPtr<Object>();
        }
        return value->objectValue ? nativePropertyAsVariant(value->objectValue, text(args[0])) : createNull();
    }
    if (index >= 1 && index <= 4) {
        if (!value || value->type != NativeObjectAccessInterface::Object) {
            Inspector::self()->setError(QStringLiteral("Cannot call setProperty() function on non-object types"));
            return SharedPtr<Object>();
        }
        return setNativePropertyFromSlots(value->objectValue, index - 1, args);
    }
    return SharedPtr<Object>();
}

void WexelVariantClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    auto *value = static_cast<Value *>(data);
    if (!value)
        return;
    if (value->type == NativeObjectAccessInterface::Object && value->objectValue)
        value->objectValue->release();
    delete value;
}

bool WexelVariantClass::canCastTo(const Class *target, bool) const
{
    return target
           && (target == primitive(Inspector::Int) || target == primitive(Inspector::Bool)
               || target == primitive(Inspector::Char));
}

SharedPtr<Object> WexelVariantClass::castStringToType(const QString &text, const Class *target)
{
    Inspector *inspector = Inspector::self();
    if (target == primitive(Inspector::Bool))
        return inspector->createPrimitive(!text.isEmpty());
    if (target == primitive(Inspector::Char))
        return inspector->createPrimitive(text.toUtf8().constData());
    if (target == primitive(Inspector::Int)) {
        if (text.isEmpty())
            return inspector->createPrimitive(0);
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        return inspector->createPrimitive(ok ? number : -1);
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> WexelVariantClass::castTo(SharedPtr<Object> object, const Class *target, bool) const
{
    const auto *value = static_cast<const Value *>(object ? object->data() : nullptr);
    if (!value || !canCastTo(target, false))
        return SharedPtr<Object>();
    Inspector *inspector = Inspector::self();
    const bool toBool = target == primitive(Inspector::Bool);
    const bool toInt = target == primitive(Inspector::Int);
    switch (value->type) {
    case NativeObjectAccessInterface::Text:
        return castStringToType(QString::fromUtf8(value->stringValue.utf8()), target);
    case NativeObjectAccessInterface::Integer:
        if (toBool)
            return inspector->createPrimitive(value->intValue != 0);
        if (toInt)
            return inspector->createPrimitive(value->intValue);
        return inspector->createPrimitive(QByteArray::number(value->intValue).constData());
    case NativeObjectAccessInterface::Boolean:
        if (toBool)
            return inspector->createPrimitive(value->boolValue);
        if (toInt)
            return inspector->createPrimitive(value->boolValue ? 1 : 0);
        return inspector->createPrimitive(value->boolValue ? "true" : "false");
    case NativeObjectAccessInterface::Object:
        if (toBool)
            return inspector->createPrimitive(value->objectValue != nullptr);
        if (!value->objectValue)
            return toInt ? inspector->createPrimitive(0) : inspector->createPrimitive("<Null object>");
        return castStringToType(QString::fromUtf8(value->objectValue->toString().utf8()), target);
    default:
        return SharedPtr<Object>();
    }
}

const WexelVariantClass *wexelVariantClass()
{
    const Class *known = Inspector::self()->type(QString::fromLatin1(WexelVariantClassName));
    if (known)
        return dynamic_cast<const WexelVariantClass *>(known);
    // Announced to a connected runner when the scope ends.
    ClassRegistrar scope;
    return new WexelVariantClass;
}

SharedPtr<Object> nativePropertyAsVariant(NativeObjectAccessInterface *target, const char *name)
{
    const WexelVariantClass *cls = wexelVariantClass();
    if (!cls || !target)
        return SharedPtr<Object>();
    auto *value = new Value(target->nativeProperty(IString::fromUtf8(name)));
    if (value->type == NativeObjectAccessInterface::Object && !value->objectValue) {
        delete value;
        return cls->createNull();
    }
    return cls->wrapValue(value);
}

SharedPtr<Object> setNativePropertyFromSlots(NativeObjectAccessInterface *target, int form, void **args)
{
    if (!target || !args[1])
        return SharedPtr<Object>();
    Value value;
    switch (form) {
    case 0:
        value = *static_cast<const Value *>(args[1]);
        break;
    case 1:
        value.type = NativeObjectAccessInterface::Text;
        value.stringValue = IString::fromUtf8(text(args[1]));
        break;
    case 2:
        value.type = NativeObjectAccessInterface::Integer;
        value.intValue = *static_cast<int *>(args[1]);
        break;
    case 3:
        value.type = NativeObjectAccessInterface::Boolean;
        value.boolValue = *static_cast<bool *>(args[1]);
        break;
    default:
        return SharedPtr<Object>();
    }
    return target->setNativeProperty(IString::fromUtf8(text(args[0])), value) ? Inspector::self()->voidObject()
                                                                             : SharedPtr<Object>();
}

} // namespace Wexel
