#include "functions_grabwidget.h"

#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "globalfunctions.h"
#include "grabwidget.h"
#include "guiobject.h"
#include "inspector.h"
#include "modelindexobject.h"
#include "qgraphicsitemgeometrydelegate.h"
#include "qtarguments.h"
#include "qtitemdelegate.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

SharedPtr<Object> noGeometry(const QString &type)
{
    return failWith(
        QStringLiteral("grabWidget: Could not determine on-screen geometry for object of type %1").arg(type));
}

Argument pictureReturn()
{
    return valueArg(QStringLiteral("QPixmap"), QString());
}

Argument objectArg(const char *className)
{
    return classArg(className, QStringLiteral("object"), ObjectAttribute::PointerFlag);
}

void addDeprecated(GlobalMethod *method)
{
    deprecateGrabWidget(method);
    addGlobalMethod(method);
}

void addRawForm(GlobalMethod::RawFunction function, const Signature &signature)
{
    addDeprecated(new GlobalMethod(function, pictureReturn(), QStringLiteral("grabWidget"), signature, true));
}

void addListForm(GlobalMethod::ListFunction function, const char *className)
{
    addDeprecated(
        new GlobalMethod(function, pictureReturn(), QStringLiteral("grabWidget"), Signature(objectArg(className))));
}

} // namespace

SharedPtr<Object> grabWidget(void **args, const Class *)
{
    return grabWidgetWithOptions(static_cast<QWidget *>(args[0]), 0);
}

SharedPtr<Object> grabWidgetWithOptions(void **args, const Class *)
{
    return grabWidgetWithOptions(static_cast<QWidget *>(args[0]), *static_cast<int *>(args[1]));
}

SharedPtr<Object> grabWidgetByGUIObject(void **args, const Class *)
{
    auto *object = static_cast<GUIObject *>(args[0]);
    QRect rect;
    if (const auto *geometry = iface_cast<const GeometryInterface>(object))
        rect = QRect(geometry->x(), geometry->y(), geometry->width(), geometry->height());
    if (!rect.isValid())
        return noGeometry(object ? QString::fromUtf8(object->type()) : QString());
    return wrapGrabbedPixmap(grabWidgetFromDesktopRectangle(nullptr, rect));
}

SharedPtr<Object> grabWidgetUsingGeometryDelegate(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    if (!object || object->isNull())
        return failWith(QStringLiteral("grabWidget: invalid widget of type ") + classNameOf(object));
    Rect<> bounds;
    if (auto *geometry = getDelegate<GeometryDelegate>(object->type()))
        bounds = geometry->globalBounds(object);
    if (!bounds.isValid())
        return noGeometry(object->className());
    QWidget *top = QApplication::topLevelAt(bounds.x, bounds.y);
    return wrapGrabbedPixmap(grabWidgetFromDesktopRectangle(top, toQRect(bounds)));
}

SharedPtr<Object> grabModelIndex(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    if (!object || object->isNull())
        return failWith(QStringLiteral("grabWidget: Invalid QModelIndex"));
    const AbstractViewData *viewData = viewDataOf(object);
    QAbstractItemView *view = viewData ? viewData->itemView() : nullptr;
    if (!view)
        return failWith(QStringLiteral("grabWidget: Cannot grab QModelIndex without a view"));
    const QRect rect = view->visualRect(retrieveModelIndex(object));
    if (rect.isEmpty())
        return failWith(QStringLiteral("grabWidget: Cannot determine geometry of QModelIndex"));
    return wrapGrabbedPixmap(grabWidget(view->viewport(), rect, KeepFocus));
}

void registerGrabWidgetFunctions()
{
    using Raw = SharedPtr<Object> (*)(void **, const Class *);
    addRawForm(static_cast<Raw>(&grabWidget), Signature(objectArg("QWidget")));
    addRawForm(static_cast<Raw>(&grabWidgetWithOptions),
               Signature(objectArg("QWidget"), intArg(QStringLiteral("grabOptions"))));
    addRawForm(&grabWidgetByGUIObject, Signature(objectArg("QtGUIObject")));
    addListForm(&grabWidgetUsingGeometryDelegate, "QAction");
    addListForm(&grabModelIndex, "QModelIndex");
    addListForm(&grabGraphicsItem, "QGraphicsItem");
    addListForm(&grabGraphicsItem, "QGraphicsObject");
}

} // namespace QtWrapper
} // namespace Wexel
