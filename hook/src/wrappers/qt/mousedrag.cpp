#include "mousedrag.h"

#include "globalfunctions.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtarguments.h"

namespace Wexel {
namespace QtWrapper {

namespace {

struct Drag
{
    int x, y, dx, dy, modifier, button;
};

SharedPtr<Object> dragImpl(SharedPtr<Object> object, const Drag &drag)
{
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith(QStringLiteral("Don't know how to drag object of type ") + object->className());
    const SharedPtr<Object> result =
        delegate->dragItemBy(object, drag.x, drag.y, drag.dx, drag.dy, drag.button, drag.modifier);
    return result ? succeeded() : SharedPtr<Object>();
}

int intAt(const ObjectList &args, int index)
{
    return index < args.size() && args[index] ? args[index]->toInteger() : 0;
}

GlobalMethod *byName(const char *name)
{
    return new GlobalMethod(&dragItemByByName, voidReturn(), QLatin1String(name),
                            mouseDragSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
}

GlobalMethod *byObject(const char *name, const QString &className)
{
    return new GlobalMethod(
        &dragItemByByObject, voidReturn(), QLatin1String(name),
        mouseDragSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("source"))));
}

} // namespace

Signature mouseDragSignature(const Argument &first)
{
    return Signature(first, intArg(QStringLiteral("x")), intArg(QStringLiteral("y")), intArg(QStringLiteral("dx")),
                     intArg(QStringLiteral("dy")), modifierArg(), buttonArg());
}

SharedPtr<Object> dragItemByByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    if (!object)
        return SharedPtr<Object>();
    const auto value = [args](int index) { return *static_cast<int *>(args[index]); };
    return dragImpl(object, Drag{value(1), value(2), value(3), value(4), value(5), value(6)});
}

SharedPtr<Object> dragItemByByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args[0];
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't drag null object of type ") + classNameOf(object));
    return dragImpl(object, Drag{intAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), intAt(args, 5),
                                 intAt(args, 6)});
}

GlobalMethod *mouseDragByNameMethod()
{
    static GlobalMethod *const method = byName("mouseDrag");
    return method;
}

GlobalMethod *dragItemByByNameMethod()
{
    static GlobalMethod *const method = byName("dragItemBy");
    return method;
}

GlobalMethod *createMouseDragByObjectMethod(const QString &className)
{
    return byObject("mouseDrag", className);
}

GlobalMethod *createDragItemByByObjectMethod(const QString &className)
{
    return byObject("dragItemBy", className);
}

} // namespace QtWrapper
} // namespace Wexel
