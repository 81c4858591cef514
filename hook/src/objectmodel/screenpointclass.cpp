#include "screenpointclass.h"

#include "constructor.h"
#include "inspector.h"
#include "intmember.h"
#include "namespace.h"

namespace Wexel {

namespace {
ScreenPoint *pointOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<ScreenPoint *>(object->data()) : nullptr;
}

int *coordinate(ScreenPoint *point, int index)
{
    if (!point)
        return nullptr;
    return index == 0 ? &point->x : index == 1 ? &point->y : nullptr;
}
}

ScreenPointClass::ScreenPointClass(Namespace *ns) : Class("ScreenPoint", ns, true)
{
    setNumConstructors(3);
    setNumMethods(0);
    setNumProperties(2);
    setNumEvents(0);
    setNumEnums(0);
}

void ScreenPointClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<ScreenPoint *>(data);
}

Constructor *ScreenPointClass::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(this, Signature(intArgument("x"), intArgument("y")), 1);
    case 2:
        return new Constructor(
            this, Signature(Argument(QStringLiteral("point"), this, ObjectAttribute::Value(), nullptr)), 2);
    default:
        return nullptr;
    }
}

Property *ScreenPointClass::createProperty(int index) const
{
    static const char *const names[] = {"x", "y"};
    return index == 0 || index == 1 ? createIntProperty(this, names[index], index) : nullptr;
}

bool ScreenPointClass::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                                   const Property *) const
{
    int *target = coordinate(pointOf(object), index);
    if (!target || !value)
        return false;
    *target = value->toInteger();
    return true;
}

SharedPtr<Object> ScreenPointClass::getProperty(int index, SharedPtr<Object> object, const Property *) const
{
    const int *source = coordinate(pointOf(object), index);
    return source ? Inspector::self()->createPrimitive(*source) : SharedPtr<Object>();
}

SharedPtr<Object> ScreenPointClass::construct(int index, const ObjectList &args, const Constructor *) const
{
    const int wanted = index == 1 ? 2 : index == 2 ? 1 : 0;
    if (index < 0 || index > 2 || args.size() < wanted)
        return SharedPtr<Object>();
    for (int k = 0; k < wanted; ++k) {
        if (!args.at(k))
            return SharedPtr<Object>();
    }
    ScreenPoint point;
    if (index == 1) {
        point = ScreenPoint(args.at(0)->toInteger(), args.at(1)->toInteger());
    } else if (index == 2) {
        const ScreenPoint *source = args.at(0)->isA(this) ? pointOf(args.at(0)) : nullptr;
        if (!source)
            return SharedPtr<Object>();
        point = *source;
    }
    SharedPtr<Object> object = wrap(new ScreenPoint(point), ObjectAttribute::Pointer());
    object->setAutoDelete(true);
    return object;
}

const Class *screenPointClass()
{
    const Namespace *ns = Inspector::self()->nameSpace(QStringLiteral("UiTypes"));
    return ns ? ns->getClass(QStringLiteral("ScreenPoint")) : nullptr;
}

SharedPtr<Object> wrapScreenPoint(const ScreenPoint &point)
{
    const Class *cls = screenPointClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new ScreenPoint(point), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

ScreenPoint unwrapScreenPoint(SharedPtr<Object> object)
{
    const auto *point = static_cast<const ScreenPoint *>(object ? object->data() : nullptr);
    return point ? *point : ScreenPoint();
}

} // namespace Wexel
