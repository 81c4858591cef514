#include "screenrectangleclass.h"

#include "constructor.h"
#include "inspector.h"
#include "intmember.h"
#include "method.h"
#include "namespace.h"

namespace Wexel {

namespace {
ScreenRectangle *rectangleOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<ScreenRectangle *>(object->data()) : nullptr;
}

int *extent(ScreenRectangle *rectangle, int index)
{
    if (!rectangle || index < 0 || index > 3)
        return nullptr;
    int *const fields[] = {&rectangle->x, &rectangle->y, &rectangle->width, &rectangle->height};
    return fields[index];
}
}

ScreenRectangle_class::ScreenRectangle_class(Namespace *ns) : Class("ScreenRectangle", ns, true)
{
    setNumConstructors(3);
    setNumMethods(1);
    setNumProperties(4);
    setNumEvents(0);
    setNumEnums(0);
}

void ScreenRectangle_class::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<ScreenRectangle *>(data);
}

Constructor *ScreenRectangle_class::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(this,
                               Signature(intArgument("x"), intArgument("y"), intArgument("width"),
                                         intArgument("height")),
                               1);
    case 2:
        return new Constructor(
            this, Signature(Argument(QStringLiteral("rect"), this, ObjectAttribute::Value(), nullptr)), 2);
    default:
        return nullptr;
    }
}

Method *ScreenRectangle_class::createMethod(int index) const
{
    if (index != superClassOffset(MethodOffset))
        return nullptr;
    return new Method(this, Argument(screenPointClass(), ObjectAttribute::Value()), QStringLiteral("center"),
                      Signature(), false, index);
}

Property *ScreenRectangle_class::createProperty(int index) const
{
    static const char *const names[] = {"x", "y", "width", "height"};
    return index >= 0 && index < 4 ? createIntProperty(this, names[index], index) : nullptr;
}

bool ScreenRectangle_class::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                                        const Property *) const
{
    int *target = extent(rectangleOf(object), index);
    if (!target || !value)
        return false;
    *target = value->toInteger();
    return true;
}

SharedPtr<Object> ScreenRectangle_class::getProperty(int index, SharedPtr<Object> object, const Property *) const
{
    const int *source = extent(rectangleOf(object), index);
    return source ? Inspector::self()->createPrimitive(*source) : SharedPtr<Object>();
}

SharedPtr<Object> ScreenRectangle_class::invoke(int index, SharedPtr<Object> self, const ObjectList &,
                                                const Method *) const
{
    const ScreenRectangle *rectangle = self && self->isA(this) ? rectangleOf(self) : nullptr;
    if (index != superClassOffset(MethodOffset) || !rectangle)
        return SharedPtr<Object>();
    return wrapScreenPoint(rectangle->center());
}

SharedPtr<Object> ScreenRectangle_class::construct(int index, const ObjectList &args, const Constructor *) const
{
    const int wanted = index == 1 ? 4 : index == 2 ? 1 : 0;
    if (index < 0 || index > 2 || args.size() < wanted)
        return SharedPtr<Object>();
    for (int k = 0; k < wanted; ++k) {
        if (!args.at(k))
            return SharedPtr<Object>();
    }
    ScreenRectangle rectangle;
    if (index == 1) {
        rectangle = ScreenRectangle(args.at(0)->toInteger(), args.at(1)->toInteger(), args.at(2)->toInteger(),
                                    args.at(3)->toInteger());
    } else if (index == 2) {
        const ScreenRectangle *source = args.at(0)->isA(this) ? rectangleOf(args.at(0)) : nullptr;
        if (!source)
            return SharedPtr<Object>();
        rectangle = *source;
    }
    SharedPtr<Object> object = wrap(new ScreenRectangle(rectangle), ObjectAttribute::Pointer());
    object->setAutoDelete(true);
    return object;
}

const Class *objectModelScreenRectangleClass()
{
    const Namespace *ns = Inspector::self()->nameSpace(QStringLiteral("UiTypes"));
    return ns ? ns->getClass(QStringLiteral("ScreenRectangle")) : nullptr;
}

SharedPtr<Object> wrapScreenRectangle(const ScreenRectangle &rectangle)
{
    const Class *cls = objectModelScreenRectangleClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new ScreenRectangle(rectangle), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

ScreenRectangle unwrapScreenRectangle(SharedPtr<Object> object)
{
    const auto *rectangle = static_cast<const ScreenRectangle *>(object ? object->data() : nullptr);
    return rectangle ? *rectangle : ScreenRectangle();
}

} // namespace Wexel
