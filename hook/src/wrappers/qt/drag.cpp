/*
 * Unpacks the positional argument lists of the drag calls and builds the method descriptors that
 * bind those calls to script names and signatures. A name argument is resolved through the
 * inspector first, and an empty result is returned at once when that fails. The gesture itself is
 * started by the Impl functions, which get native points from objects and offsets. The argument
 * order in each signature has to match the fixed indices the handlers read.
 */
#include "drag.h"

#include "draganddrop.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "qtarguments.h"

namespace Wexel {
namespace QtWrapper {

namespace {

// An index past the end gives a null object instead of an out-of-range access, so the readers
// built on this accept short lists. The index must not be negative.
SharedPtr<Object> at(const ObjectList &args, int index)
{
    return index < args.size() ? args[index] : SharedPtr<Object>();
}

// A missing or null argument reads as 0, which for a coordinate is the object's left or top edge
// and for an action means no drop action.
int intAt(const ObjectList &args, int index)
{
    const SharedPtr<Object> value = at(args, index);
    return value ? value->toInteger() : 0;
}

QString textAt(const ObjectList &args, int index)
{
    const SharedPtr<Object> value = at(args, index);
    return value ? value->toString() : QString();
}

// Null after the lookup has set its error.
SharedPtr<Object> resolvedAt(const ObjectList &args, int index)
{
    return Inspector::self()->findObject(textAt(args, index));
}

// Takes two neighbouring arguments, x at index and y right after it: pointAt(args, 4) reads
// arguments 4 and 5.
QPoint pointAt(const ObjectList &args, int index)
{
    return QPoint(intAt(args, index), intAt(args, index + 1));
}

// Tests the list's length rather than the value, so that a form without a button gets the left
// one; intAt alone would give 0, which is no button.
int buttonAt(const ObjectList &args, int index)
{
    return int(args.size()) > index ? intAt(args, index) : int(Qt::LeftButton);
}

Argument intNamed(const char *name)
{
    return intArg(QLatin1String(name));
}

Signature pointSignature(const Argument &object)
{
    return Signature(object, intNamed("x"), intNamed("y"));
}

Signature dropSignature(const Argument &object)
{
    return Signature(object, intNamed("x"), intNamed("y"), actionArg());
}

// Lays the arguments out as source 0, its point 1 and 2, target 3, its point 4 and 5, action 6
// and, if wanted, button 7. The dragAndDrop handlers read exactly these positions.
Signature dragAndDropSignature(const Argument &source, const Argument &target, bool withButton)
{
    Signature signature(source, intNamed("sx"), intNamed("sy"), target, intNamed("tx"), intNamed("ty"), actionArg());
    if (withButton)
        signature.append(buttonArg());
    return signature;
}

// Allocates a new descriptor on each call; callers that want a single one keep it in a static.
GlobalMethod *method(GlobalMethod::ListFunction function, const char *name, const Signature &signature)
{
    return new GlobalMethod(function, voidReturn(), QLatin1String(name), signature);
}

} // namespace

SharedPtr<Object> startDragNC(const ObjectList &args, const Class *)
{
    // A null result here must stop the call, because the lookup's error would otherwise be
    // replaced by the one for an unusable object.
    const SharedPtr<Object> object = resolvedAt(args, 0);
    return object ? startDragImpl(object, pointAt(args, 1), Qt::LeftButton) : SharedPtr<Object>();
}

SharedPtr<Object> startDragOC(const ObjectList &args, const Class *)
{
    return startDragImpl(at(args, 0), pointAt(args, 1), Qt::LeftButton);
}

SharedPtr<Object> dropOnNC(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = resolvedAt(args, 0);
    return object ? dropOnImpl(object, pointAt(args, 1), intAt(args, 3), Qt::LeftButton) : SharedPtr<Object>();
}

SharedPtr<Object> dropOnOCA(const ObjectList &args, const Class *)
{
    return dropOnImpl(at(args, 0), pointAt(args, 1), intAt(args, 3), Qt::LeftButton);
}

// Resolves just the source now and passes the target on as text, since the target may appear or
// move only after the drag has begun. One handler serves the forms with and without a button, as
// buttonAt fills in the missing one.
SharedPtr<Object> dragAndDropNameToName(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> source = resolvedAt(args, 0);
    if (!source)
        return SharedPtr<Object>();
    return dragAndDropImpl(source, pointAt(args, 1), textAt(args, 3), pointAt(args, 4), intAt(args, 6),
                           buttonAt(args, 7));
}

// Serves signatures without a button argument, hence the fixed left button.
SharedPtr<Object> dragAndDropObjectToObject(const ObjectList &args, const Class *)
{
    return dragAndDropImpl(at(args, 0), pointAt(args, 1), at(args, 3), pointAt(args, 4), intAt(args, 6),
                           Qt::LeftButton);
}

// Unlike the form with two names, this looks the target up before the drag begins, so the target
// must already exist when the call is made.
SharedPtr<Object> dragAndDropObjectToName(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> target = resolvedAt(args, 3);
    if (!target)
        return SharedPtr<Object>();
    return dragAndDropImpl(at(args, 0), pointAt(args, 1), target, pointAt(args, 4), intAt(args, 6),
                           buttonAt(args, 7));
}

GlobalMethod *startDragByNameMethod()
{
    // Made on the first call and kept, so repeated calls return the same descriptor.
    static GlobalMethod *const made = method(
        &startDragNC, "startDrag", pointSignature(charArg(QStringLiteral("objectname"), ObjectAttribute::PointerFlag)));
    return made;
}

GlobalMethod *dropOnByNameMethod()
{
    static GlobalMethod *const made =
        method(&dropOnNC, "dropOn", dropSignature(charArg(QStringLiteral("objectname"), ObjectAttribute::PointerFlag)));
    return made;
}

GlobalMethod *dragAndDropNCNCAMethod()
{
    static GlobalMethod *const made =
        method(&dragAndDropNameToName, "dragAndDrop",
               dragAndDropSignature(charArg(QStringLiteral("source"), ObjectAttribute::PointerFlag),
                                    charArg(QStringLiteral("target"), ObjectAttribute::PointerFlag), false));
    return made;
}

GlobalMethod *dragAndDropNCNCABMethod()
{
    static GlobalMethod *const made =
        method(&dragAndDropNameToName, "dragAndDrop",
               dragAndDropSignature(charArg(QStringLiteral("source"), ObjectAttribute::PointerFlag),
                                    charArg(QStringLiteral("target"), ObjectAttribute::PointerFlag), true));
    return made;
}

// Builds another descriptor at every call, typed for the class the inspector finds under the given
// name.
GlobalMethod *createStartDragOCMethod(const QString &className)
{
    return method(&startDragOC, "startDrag",
                  pointSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("object"))));
}

GlobalMethod *createDropOnOCAMethod(const QString &className)
{
    return method(&dropOnOCA, "dropOn",
                  dropSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("object"))));
}

GlobalMethod *createDragAndDropOCOCAMethod(const Class *sourceClass, const Class *targetClass)
{
    return method(&dragAndDropObjectToObject, "dragAndDrop",
                  dragAndDropSignature(pointerArg(sourceClass, QStringLiteral("source")),
                                       pointerArg(targetClass, QStringLiteral("target")), false));
}

// One class serves as both source and target type.
GlobalMethod *createDragAndDropOCOCAMethod(const QString &className)
{
    const Class *cls = Inspector::self()->type(className);
    return createDragAndDropOCOCAMethod(cls, cls);
}

GlobalMethod *createDragAndDropOCNCAMethod(const QString &className)
{
    return method(&dragAndDropObjectToName, "dragAndDrop",
                  dragAndDropSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("source")),
                                       charArg(QStringLiteral("target"), ObjectAttribute::PointerFlag), false));
}

GlobalMethod *createDragAndDropOCNCABMethod(const QString &className)
{
    return method(&dragAndDropObjectToName, "dragAndDrop",
                  dragAndDropSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("source")),
                                       charArg(QStringLiteral("target"), ObjectAttribute::PointerFlag), true));
}

} // namespace QtWrapper
} // namespace Wexel
