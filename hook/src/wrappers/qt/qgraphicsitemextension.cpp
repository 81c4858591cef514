/*
 * Reads and writes graphics item properties and turns script actions on an item into input for the
 * view that shows it. Property tables pair a name either with C++ read and write functions or with
 * getter and setter names, and the delegates build a declaration from a row on request. Property
 * functions look the item up again at each access and yield an empty result when it is gone. The
 * input methods first resolve item and view together, then compute a point in viewport coordinates
 * from the item's geometry, or hand the work to the view's own delegate.
 */
#include "qgraphicsitemextension.h"

#include "class.h"
#include "delegatefactory.h"
#include "replay_widget.h"
#include "finputevents.h"
#include "inspector.h"
#include "propertydeclaration.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "sendqevent.h"
#include "wrapvalue.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QGraphicsView>

#include <algorithm>

namespace Wexel {
namespace QtWrapper {

namespace {

// The item is looked up at each read and no pointer is kept, because the application may delete
// the item between two accesses. A vanished item gives an empty object, not a default value.
template<typename T>
SharedPtr<Object> getPrimitiveGraphicsItemProperty(SharedPtr<Object> object, T (QGraphicsItem::*getter)() const)
{
    QGraphicsItem *item = retrieveQGraphicsItem(object);
    return item ? Inspector::self()->createPrimitive((item->*getter)()) : SharedPtr<Object>();
}

// T is deduced from the setter passed in: bool for setSelected, qreal for setX. True means that
// the setter was called, not that Qt took over the value: setSelected does nothing on an item that
// is not selectable.
template<typename T>
bool setGraphicsItemProperty(SharedPtr<Object> object, SharedPtr<Object> value, void (QGraphicsItem::*setter)(T))
{
    QGraphicsItem *item = retrieveQGraphicsItem(object);
    if (!item || !value)
        return false;
    if constexpr (std::is_same_v<T, bool>)
        (item->*setter)(value->toBoolean());
    else
        (item->*setter)(value->toDouble());
    return true;
}

// The class name and T must describe the same type, and the compiler cannot check that. The getter
// returns by value, so the result is a snapshot: changing a wrapped point does not move the item.
template<typename T>
SharedPtr<Object> getComplexGraphicsItemProperty(SharedPtr<Object> object, const char *className,
                                                 T (QGraphicsItem::*getter)() const)
{
    QGraphicsItem *item = retrieveQGraphicsItem(object);
    return item ? wrapValue<T>(className, (item->*getter)()) : SharedPtr<Object>();
}

SharedPtr<Object> getSelected(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::isSelected); }
bool setSelected(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setSelected); }
SharedPtr<Object> getX(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::x); }
bool setX(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setX); }
SharedPtr<Object> getY(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::y); }
bool setY(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setY); }
SharedPtr<Object> getZValue(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::zValue); }
bool setZValue(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setZValue); }
// isVisible is also false when a parent item is hidden. Setting true on a child of a hidden parent
// therefore reports success while the property still reads false.
SharedPtr<Object> getVisible(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::isVisible); }
bool setVisible(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setVisible); }
SharedPtr<Object> getEnabled(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::isEnabled); }
bool setEnabled(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setEnabled); }
// Qt bounds opacity to the range 0 to 1, so after writing 1.5 the property reads 1.
SharedPtr<Object> getOpacity(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::opacity); }
bool setOpacity(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setOpacity); }
SharedPtr<Object> getRotation(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::rotation); }
bool setRotation(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setRotation); }
SharedPtr<Object> getScale(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::scale); }
bool setScale(SharedPtr<Object> o, SharedPtr<Object> v) { return setGraphicsItemProperty(o, v, &QGraphicsItem::setScale); }
// type() is virtual and is called through a member pointer, so a subclass that overrides it
// reports its own number.
SharedPtr<Object> getType(SharedPtr<Object> o) { return getPrimitiveGraphicsItemProperty(o, &QGraphicsItem::type); }
SharedPtr<Object> getTransform(SharedPtr<Object> o)
{
    return getComplexGraphicsItemProperty(o, "QTransform", &QGraphicsItem::transform);
}
// Has no matching setter; a position is changed through x and y, which are in the parent item's
// coordinates, as pos is.
SharedPtr<Object> getPos(SharedPtr<Object> o) { return getComplexGraphicsItemProperty(o, "QPointF", &QGraphicsItem::pos); }
SharedPtr<Object> getTransformOriginPoint(SharedPtr<Object> o)
{
    return getComplexGraphicsItemProperty(o, "QPointF", &QGraphicsItem::transformOriginPoint);
}

SharedPtr<Object> getToolTip(SharedPtr<Object> o)
{
    QGraphicsItem *item = retrieveQGraphicsItem(o);
    return item ? wrapValue<QString>("QString", item->toolTip()) : SharedPtr<Object>();
}

bool setToolTip(SharedPtr<Object> o, SharedPtr<Object> v)
{
    QGraphicsItem *item = retrieveQGraphicsItem(o);
    if (!item || !v)
        return false;
    item->setToolTip(v->toString());
    return true;
}

// isObscured takes a rectangle, so it does not fit the getter template. The null rectangle makes
// Qt test the item's whole bounding rectangle.
SharedPtr<Object> getObscured(SharedPtr<Object> o)
{
    QGraphicsItem *item = retrieveQGraphicsItem(o);
    return item ? Inspector::self()->createPrimitive(item->isObscured(QRectF())) : SharedPtr<Object>();
}

SharedPtr<Object> getUserType(SharedPtr<Object> o)
{
    QGraphicsItem *item = retrieveQGraphicsItem(o);
    // Custom item types start at QGraphicsItem::UserType, which is 65536, and are reported
    // relative to it: 65539 gives 3 and 65536 gives 0. Built-in types lie below and would come out
    // negative, so they are all raised to -1.
    return item ? Inspector::self()->createPrimitive(std::max(item->type() - 65536, -1)) : SharedPtr<Object>();
}

// qgraphicsitem_cast compares type() values instead of using RTTI. It gives null for a null item,
// for other item kinds, and also for a QGraphicsTextItem subclass that reports its own type, so
// the text properties below are then empty.
QGraphicsTextItem *textItem(SharedPtr<Object> o)
{
    return qgraphicsitem_cast<QGraphicsTextItem *>(retrieveQGraphicsItem(o));
}

SharedPtr<Object> getEditable(SharedPtr<Object> o)
{
    QGraphicsTextItem *item = textItem(o);
    // Tests the one flag, so Qt::TextEditorInteraction counts as editable while
    // Qt::TextSelectableByMouse alone does not.
    return item ? Inspector::self()->createPrimitive(bool(item->textInteractionFlags() & Qt::TextEditable))
                : SharedPtr<Object>();
}

SharedPtr<Object> getTextCursor(SharedPtr<Object> o)
{
    QGraphicsTextItem *item = textItem(o);
    return item ? wrapValue<QTextCursor>("QTextCursor", item->textCursor()) : SharedPtr<Object>();
}

SharedPtr<Object> getDefaultTextColor(SharedPtr<Object> o)
{
    QGraphicsTextItem *item = textItem(o);
    return item ? wrapValue<QColor>("QColor", item->defaultTextColor()) : SharedPtr<Object>();
}

// Decides in rowType which argument type a property gets. Named is for class types and is the kind
// that needs a typeName in its row.
enum Kind { Bool, Double, Int, Named };

// A property served by functions in this file. typeName stays null unless kind is Named, and write
// is null where there is no setter function.
struct ItemRow
{
    const char *name;
    Kind kind;
    const char *typeName;
    PropertyDeclaration::ReadFunction read;
    PropertyDeclaration::WriteFunction write;
};

// The position in this table is the property index, so index 3 is zValue. The delegate checks an
// index against numProperties(), not against the array, so that number must match the 16 rows
// here.
const ItemRow itemRows[] = {
    {"selected", Bool, nullptr, &getSelected, &setSelected},
    {"x", Double, nullptr, &getX, &setX},
    {"y", Double, nullptr, &getY, &setY},
    {"zValue", Double, nullptr, &getZValue, &setZValue},
    {"toolTip", Named, "QString", &getToolTip, &setToolTip},
    {"transform", Named, "QTransform", &getTransform, nullptr},
    {"type", Int, nullptr, &getType, nullptr},
    {"obscured", Bool, nullptr, &getObscured, nullptr},
    {"visible", Bool, nullptr, &getVisible, &setVisible},
    {"userType", Int, nullptr, &getUserType, nullptr},
    {"enabled", Bool, nullptr, &getEnabled, &setEnabled},
    {"pos", Named, "QPointF", &getPos, nullptr},
    {"opacity", Double, nullptr, &getOpacity, &setOpacity},
    {"rotation", Double, nullptr, &getRotation, &setRotation},
    {"scale", Double, nullptr, &getScale, &setScale},
    {"transformOriginPoint", Named, "QPointF", &getTransformOriginPoint, nullptr},
};

Argument rowType(const ItemRow &row)
{
    switch (row.kind) {
    case Bool: return boolArg();
    case Double: return doubleArg();
    case Int: return intArg();
    // Leaves the switch for the class case below. A new Kind without its own case would end there
    // too and need a typeName.
    case Named: break;
    }
    return classArg(row.typeName, QString(), 0);
}

// Binds a row to its C++ functions and allocates a new declaration on every call. Use this form
// where the value needs code of its own; nameBound is for values reachable by a getter name.
const PropertyDeclaration *functionBound(const QString &owner, const ItemRow &row)
{
    return new PropertyDeclaration(Inspector::self()->type(owner), rowType(row), QString::fromLatin1(row.name),
                                   row.read, row.write, false, true);
}

// The fields of these rows are type, property name, getter and setter, in the order nameBound
// reads them. Whoever passes a table on also passes its length by hand, so a row added here needs
// the count changed there.
const GraphicsNamedPropertyDelegate::Row shapeRows[] = {{"QBrush", "brush", "brush", ""}, {"QPen", "pen", "pen", ""}};
const GraphicsNamedPropertyDelegate::Row ellipseRows[] = {
    {"int", "startAngle", "startAngle", ""}, {"int", "spanAngle", "spanAngle", ""}, {"QRectF", "rect", "rect", ""}};
const GraphicsNamedPropertyDelegate::Row simpleTextRows[] = {{"QFont", "font", "font", ""},
                                                             {"QString", "text", "text", ""}};
// The property name and the getter may differ: text is read through toPlainText and written
// through setPlainText.
const GraphicsNamedPropertyDelegate::Row textRows[] = {{"QFont", "font", "font", ""},
                                                       {"QString", "text", "toPlainText", "setPlainText"}};
const GraphicsNamedPropertyDelegate::Row rectRows[] = {{"QRectF", "rect", "rect", ""}};
const GraphicsNamedPropertyDelegate::Row polygonRows[] = {{"int", "fillRule", "fillRule", ""},
                                                          {"QPolygonF", "polygon", "polygon", ""}};
const GraphicsNamedPropertyDelegate::Row pathRows[] = {{"QPainterPath", "path", "path", ""}};
const GraphicsNamedPropertyDelegate::Row pixmapRows[] = {{"QPointF", "offset", "offset", ""},
                                                         {"QPixmap", "pixmap", "pixmap", ""}};

const PropertyDeclaration *nameBound(const QString &owner, const GraphicsNamedPropertyDelegate::Row &row)
{
    return new PropertyDeclaration(owner, QString::fromLatin1(row.type), QString::fromLatin1(row.name),
                                   QString::fromLatin1(row.getter), QString::fromLatin1(row.setter), false, true);
}

// Callers leave both pointers uninitialised and may use them only after this returns true.
bool findItemAndView(SharedPtr<Object> object, QGraphicsItem **item, QGraphicsView **view)
{
    return unwrapGraphicsItemAndView(object, item, view);
}

const QString NotFoundText = QStringLiteral("GraphicsItem not found or not displayed in any view");

} // namespace

// ---- properties

const PropertyDeclaration *QGraphicsItemStaticPropertyDelegate::propertyDeclaration(int index)
{
    if (index < 0 || index >= numProperties())
        return nullptr;
    return functionBound(className(), itemRows[index]);
}

// The count is the sole bound propertyDeclaration checks, so it must not exceed the length of the
// array. The rows are read at each request and so must live as long as the delegate, which the
// constant tables above do.
GraphicsNamedPropertyDelegate::GraphicsNamedPropertyDelegate(const QString &className, const Row *rows, int count)
    : StaticPropertyDelegate(className), m_rows(rows), m_count(count)
{
}

const PropertyDeclaration *GraphicsNamedPropertyDelegate::propertyDeclaration(int index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return nameBound(className(), m_rows[index]);
}

QAbstractGraphicsShapeItemStaticPropertyDelegate::QAbstractGraphicsShapeItemStaticPropertyDelegate(
    const QString &className)
    : GraphicsNamedPropertyDelegate(className, shapeRows, 2)
{
}

// Joins two sources under one index range: 0 and 1 come from textRows, 2 to 4 are bound to the
// functions above. Another entry in textRows needs its own case here and shifts the later indexes.
const PropertyDeclaration *QGraphicsTextItemStaticPropertyDelegate::propertyDeclaration(int index)
{
    const QString owner = className();
    switch (index) {
    case 0:
    case 1: return nameBound(owner, textRows[index]);
    case 2: return functionBound(owner, {"editable", Bool, nullptr, &getEditable, nullptr});
    case 3: return functionBound(owner, {"textCursor", Named, "QTextCursor", &getTextCursor, nullptr});
    case 4: return functionBound(owner, {"defaultTextColor", Named, "QColor", &getDefaultTextColor, nullptr});
    default: return nullptr;
    }
}

// No pointer to the new delegates is kept here, so whatever makes them known has to happen during
// construction. The numbers are the lengths of the tables.
void initGraphicsShapeStaticPropertyDelegates()
{
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsEllipseItem"), ellipseRows, 3);
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsSimpleTextItem"), simpleTextRows, 2);
    new QGraphicsTextItemStaticPropertyDelegate;
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsRectItem"), rectRows, 1);
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsPolygonItem"), polygonRows, 2);
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsPathItem"), pathRows, 1);
    // With a count of 0 every index is rejected before the null table is read.
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsItemGroup"), nullptr, 0);
    new GraphicsNamedPropertyDelegate(QStringLiteral("QGraphicsPixmapItem"), pixmapRows, 2);
}

// ---- input

QRect viewBoundingBox(QGraphicsItem *item, QGraphicsView *view)
{
    // The rectangle becomes a polygon on its way through scene and view, so rotation, scaling and
    // scrolling are included. The result is the upright box around that polygon: a 100 by 20 item
    // turned by 90 degrees gives a box about 20 wide and 100 high. For slanted or round items the
    // box corners lie outside the item.
    return view->mapFromScene(item->mapToScene(item->boundingRect())).boundingRect();
}

QString GraphicsItemInteractionDelegate::invalidText() const
{
    return QStringLiteral("Invalid graphics item object");
}

QString GraphicsItemInteractionDelegate::disabledText() const
{
    return QStringLiteral("Graphics item is disabled");
}

namespace {

// Clicks the viewport at the box's corner plus (x, y), or at the box's
// centre when no point is given or the point lies outside the box.
bool clickItem(SharedPtr<Object> object, const QPoint *offset, int button, int modifiers, int count)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view))
        return false;
    const QRect box = viewBoundingBox(item, view);
    // For the box QRect(100, 50, 40, 20), offset (10, 5) gives (110, 55). Offset (50, 5) gives
    // (150, 55), which is outside, so the click goes to the centre (119, 59). The test uses the
    // box, not the item's shape.
    QPoint at = offset ? box.topLeft() + *offset : box.center();
    if (!box.contains(at))
        at = box.center();
    // The viewport is the target because it receives a graphics view's mouse events and the point
    // is in its coordinates.
    return clickImpl(view->viewport(), at.x(), at.y(), modifiers, button, count);
}

} // namespace

bool GraphicsItemInteractionDelegate::click(SharedPtr<Object> object)
{
    return clickItem(object, nullptr, 1, 0, 1);
}

bool GraphicsItemInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    const QPoint offset(x, y);
    return clickItem(object, &offset, button, modifiers, 1);
}

// Sent as one request with a count of 2, not as two calls of click.
bool GraphicsItemInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    return clickItem(object, nullptr, 1, 0, 2);
}

bool GraphicsItemInteractionDelegate::doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    const QPoint offset(x, y);
    return clickItem(object, &offset, button, modifiers, 2);
}

// Sends a single press or release, so a full click takes two calls. Unlike clickItem it keeps a
// point outside the item as given, and success says nothing about how the application handled the
// event.
FunctionCallResult<void> GraphicsItemInteractionDelegate::mousePress(SharedPtr<Object> object, int x, int y,
                                                                     int button, int modifiers, bool press)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view))
        return FunctionCallResult<void>::error(NotFoundText);
    const QPoint local = view->mapFromScene(item->sceneBoundingRect().topLeft()) + QPoint(x, y);
    const QPoint global = view->mapToGlobal(local);
    QMouseEvent *event = FMouseEvent::construct(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                                                global, button, modifiers);
    postInputEvent(view->viewport(), event);
    return FunctionCallResult<void>::success();
}

// The item only serves to find its view; the text then goes to the delegate registered for
// QGraphicsView. This method does not give the item the focus.
FunctionCallResult<void> GraphicsItemInteractionDelegate::typeText(SharedPtr<Object> object, const QString &text)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view))
        return FunctionCallResult<void>::error(NotFoundText);
    auto *delegate = getDelegate<InteractionDelegate>(Inspector::self()->type(QStringLiteral("QGraphicsView")));
    if (!delegate)
        return FunctionCallResult<void>::error(QStringLiteral("No InteractionDelegate for QGraphicsView"));
    return delegate->typeText(wrapQObject(view), text);
}

bool GraphicsItemInteractionDelegate::openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view)) {
        // The object may itself be empty, so its class name is read only after a check.
        Inspector::self()->setError(QStringLiteral("openContextMenu: Invalid object of type ") +
                                    (object ? object->className() : QString()));
        return false;
    }
    const QRect box = viewBoundingBox(item, view);
    QPoint at = box.topLeft() + QPoint(x, y);
    // Maps the point back through the scene into item coordinates and tests the real shape, which
    // is stricter than the box test in clickItem. On an ellipse, offset (0, 0) is a box corner
    // outside the shape, so the menu opens at the centre.
    if (!item->shape().contains(item->mapFromScene(view->mapToScene(at))))
        at = box.center();
    return openContextMenuImpl(view->viewport(), at.x(), at.y(), modifiers);
}

// Checks the item before its view. A disabled parent item disables its children as well, so the
// cause may lie further up.
FunctionCallResult<void> GraphicsItemInteractionDelegate::ensureReady(SharedPtr<Object> object)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view))
        return FunctionCallResult<void>::error(invalidText());
    if (!item->isEnabled())
        return FunctionCallResult<void>::error(disabledText());
    const SharedPtr<Object> viewObject = wrapQObject(view);
    auto *delegate = viewObject ? getDelegate<InteractionDelegate>(viewObject->type()) : nullptr;
    // The delegate is chosen by the view's own type. A view without a wrapper or delegate does not
    // block: the item then counts as ready.
    return delegate ? delegate->ensureReady(viewObject) : FunctionCallResult<void>::success();
}

// Returns the object passed in on success and an empty one on failure. The start point is not held
// inside the box, and dx and dy are passed on without conversion to scene units.
SharedPtr<Object> GraphicsItemInteractionDelegate::dragItemBy(SharedPtr<Object> object, int x, int y, int dx,
                                                              int dy, int button, int modifiers)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!findItemAndView(object, &item, &view))
        return SharedPtr<Object>();
    const QPoint from = viewBoundingBox(item, view).topLeft() + QPoint(x, y);
    if (!dragItemImpl(view, from.x(), from.y(), dx, dy, modifiers, button, 0))
        return SharedPtr<Object>();
    return object;
}

QString QGraphicsProxyWidgetInteractionDelegate::invalidText() const
{
    return QStringLiteral("Invalid graphics proxy widget");
}

QString QGraphicsProxyWidgetInteractionDelegate::disabledText() const
{
    return QStringLiteral("Graphics proxy widget is disabled");
}

// Goes straight to InteractionDelegate, so a proxy does not use the graphics item version that
// posts to the view's viewport.
FunctionCallResult<void> QGraphicsProxyWidgetInteractionDelegate::mousePress(SharedPtr<Object> object, int x, int y,
                                                                             int button, int modifiers, bool press)
{
    return InteractionDelegate::mousePress(object, x, y, button, modifiers, press);
}

// Bypasses the route through the QGraphicsView delegate that typeText takes for graphics items.
FunctionCallResult<void> QGraphicsProxyWidgetInteractionDelegate::typeText(SharedPtr<Object> object,
                                                                           const QString &text)
{
    return InteractionDelegate::typeText(object, text);
}

FunctionCallResult<void> QGraphicsProxyWidgetInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    return InteractionDelegate::setFocus(object);
}

} // namespace QtWrapper
} // namespace Wexel
