#include "replaydraganddrop.h"

#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "globalfunctions.h"
#include "inspector.h"

namespace Wexel {
namespace QtWrapper {

namespace {

QString qualifiedClassName(SharedPtr<Object> object)
{
    return object && object->type() ? object->type()->fullyQualifiedClassName() : QString();
}

bool refuse(const char *text, SharedPtr<Object> object)
{
    Inspector::self()->setError(QString::fromLatin1(text).arg(qualifiedClassName(object)));
    return false;
}

bool bothUsable(SharedPtr<Object> source, SharedPtr<Object> target, QPoint *sourceCentre, QPoint *targetCentre)
{
    return fetchObjectCenter(source, sourceCentre) && fetchObjectCenter(target, targetCentre);
}

} // namespace

bool fetchObjectCenter(SharedPtr<Object> object, QPoint *centre)
{
    if (!object || object->isNull())
        return refuse("Cannot interact with null object of type %1", object);
    auto *geometry = getDelegate<GeometryDelegate>(object->type());
    if (!geometry)
        return refuse("Cannot determine geometry for object of type %1", object);
    const Rect<> bounds = geometry->globalBounds(object);
    if (!bounds.isValid())
        return refuse("Cannot determine screen coordinates for object of type %1", object);
    *centre = QPoint(bounds.width / 2, bounds.height / 2);
    return true;
}

SharedPtr<Object> replayDragAndDropImpl(SharedPtr<Object>, const QPoint &, SharedPtr<Object>, const QPoint &,
                                        Modifier::Value, MouseButton::Value)
{
    return failWith(QStringLiteral("Missing native replay functionality on this platform"));
}

SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, int sx, int sy, SharedPtr<Object> target, int tx,
                                    int ty, int)
{
    return replayDragAndDropImpl(source, QPoint(sx, sy), target, QPoint(tx, ty), Modifier::NoModifier,
                                 MouseButton::LeftButton);
}

SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, int sx, int sy, SharedPtr<Object> target, int tx,
                                    int ty)
{
    return replayDragAndDropImpl(source, QPoint(sx, sy), target, QPoint(tx, ty), Modifier::NoModifier,
                                 MouseButton::LeftButton);
}

SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, SharedPtr<Object> target, int)
{
    QPoint from, to;
    if (!bothUsable(source, target, &from, &to))
        return SharedPtr<Object>();
    return replayDragAndDropImpl(source, from, target, to, Modifier::NoModifier, MouseButton::LeftButton);
}

SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, SharedPtr<Object> target)
{
    QPoint from, to;
    if (!bothUsable(source, target, &from, &to))
        return SharedPtr<Object>();
    return replayDragAndDropImpl(source, from, target, to, Modifier::NoModifier, MouseButton::LeftButton);
}

} // namespace QtWrapper
} // namespace Wexel
