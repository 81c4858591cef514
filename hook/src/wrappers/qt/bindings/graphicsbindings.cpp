// Script classes of the graphics items and of the value types their
// properties give.

#include "bindingthunks.h"
#include "wexelqtwrapper.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextCursor>
#include <QTransform>

namespace Wexel {

using namespace Binding;

namespace {

// Items belong to their scene: scripts only point at them.
Tables itemTables(const char *superName, const MethodRow *methods, int numMethods)
{
    // Only the row pointer and its count are stored, so the rows must outlive the table; callers
    // pass arrays at namespace scope, which last until the program ends.
    Tables t;
    // The base is a plain string that the compiler cannot check, so it has to be spelled as in the
    // base's own binding.
    t.superName = superName;
    t.methods = methods;
    t.numMethods = numMethods;
    return t;
}

// Root of the item classes, hence the null base. WEXEL_NO_ROWS fills two parameters of itemTables,
// the row pointer and the count.
WEXEL_BINDING_CLASS(QGraphicsItem, itemTables(nullptr, WEXEL_NO_ROWS))

const MethodRow shapeMethods[] = {WEXEL_METHOD(QAbstractGraphicsShapeItem, brush),
                                  WEXEL_METHOD(QAbstractGraphicsShapeItem, pen)};
// brush and pen are bound once here; the closed shapes, simple texts and paths below name this
// class as their base instead of repeating them.
WEXEL_BINDING_CLASS(QAbstractGraphicsShapeItem, itemTables("QGraphicsItem", WEXEL_ROWS(shapeMethods)))

const MethodRow ellipseMethods[] = {WEXEL_METHOD(QGraphicsEllipseItem, startAngle),
                                    WEXEL_METHOD(QGraphicsEllipseItem, spanAngle),
                                    WEXEL_METHOD(QGraphicsEllipseItem, rect)};
// Qt counts both angles in sixteenths of a degree: a quarter ellipse has a spanAngle of 90 * 16 =
// 1440.
WEXEL_BINDING_CLASS(QGraphicsEllipseItem, itemTables("QAbstractGraphicsShapeItem", WEXEL_ROWS(ellipseMethods)))

const MethodRow simpleTextMethods[] = {WEXEL_METHOD(QGraphicsSimpleTextItem, font),
                                       WEXEL_METHOD(QGraphicsSimpleTextItem, text)};
WEXEL_BINDING_CLASS(QGraphicsSimpleTextItem,
                    itemTables("QAbstractGraphicsShapeItem", WEXEL_ROWS(simpleTextMethods)))

const MethodRow rectMethods[] = {WEXEL_METHOD(QGraphicsRectItem, rect)};
WEXEL_BINDING_CLASS(QGraphicsRectItem, itemTables("QAbstractGraphicsShapeItem", WEXEL_ROWS(rectMethods)))

const MethodRow polygonMethods[] = {WEXEL_METHOD(QGraphicsPolygonItem, fillRule),
                                    WEXEL_METHOD(QGraphicsPolygonItem, polygon)};
WEXEL_BINDING_CLASS(QGraphicsPolygonItem, itemTables("QAbstractGraphicsShapeItem", WEXEL_ROWS(polygonMethods)))

const MethodRow pathMethods[] = {WEXEL_METHOD(QGraphicsPathItem, path)};
WEXEL_BINDING_CLASS(QGraphicsPathItem, itemTables("QAbstractGraphicsShapeItem", WEXEL_ROWS(pathMethods)))

const MethodRow lineMethods[] = {WEXEL_METHOD(QGraphicsLineItem, pen)};
// In Qt a line item derives straight from QGraphicsItem, so it needs its own pen row and has no
// brush.
WEXEL_BINDING_CLASS(QGraphicsLineItem, itemTables("QGraphicsItem", WEXEL_ROWS(lineMethods)))

WEXEL_BINDING_CLASS(QGraphicsItemGroup, itemTables("QGraphicsItem", WEXEL_NO_ROWS))

const MethodRow pixmapItemMethods[] = {WEXEL_METHOD(QGraphicsPixmapItem, offset),
                                       WEXEL_METHOD(QGraphicsPixmapItem, pixmap)};
WEXEL_BINDING_CLASS(QGraphicsPixmapItem, itemTables("QGraphicsItem", WEXEL_ROWS(pixmapItemMethods)))

QFont textItemFont(QGraphicsTextItem *t) { return t->font(); }
const MethodRow textItemMethods[] = {WEXEL_ADAPTER(QGraphicsTextItem, font, &textItemFont),
                                     WEXEL_METHOD(QGraphicsTextItem, toPlainText),
                                     WEXEL_METHOD(QGraphicsTextItem, setPlainText)};
// Unlike the items above, this one is a QObject in Qt, so its table comes from qobjectTables and
// names no item base here.
WEXEL_BINDING_CLASS(QGraphicsTextItem, qobjectTables<QGraphicsTextItem>(WEXEL_ROWS(textItemMethods)))

// Values

const ConstructorRow transformConstructors[] = {constructor<QTransform>()};
// The projection elements have no rows. A transform that only moves by 5 and 7 gives dx 5, dy 7,
// m11 and m22 1, and isIdentity false.
const MethodRow transformMethods[] = {
    WEXEL_METHOD(QTransform, m11), WEXEL_METHOD(QTransform, m12), WEXEL_METHOD(QTransform, m21),
    WEXEL_METHOD(QTransform, m22), WEXEL_METHOD(QTransform, dx),  WEXEL_METHOD(QTransform, dy),
    WEXEL_METHOD(QTransform, isIdentity),
};
WEXEL_BINDING_CLASS(QTransform, valueTables<QTransform>(WEXEL_ROWS(transformConstructors), WEXEL_ROWS(transformMethods)))

const ConstructorRow textCursorConstructors[] = {constructor<QTextCursor>()};
// A selection exists when position and anchor differ: anchor 2 and position 5 select three
// characters. A default-constructed cursor is null and belongs to no document.
const MethodRow textCursorMethods[] = {WEXEL_METHOD(QTextCursor, position), WEXEL_METHOD(QTextCursor, anchor),
                                       WEXEL_METHOD(QTextCursor, hasSelection),
                                       WEXEL_METHOD(QTextCursor, selectedText), WEXEL_METHOD(QTextCursor, isNull)};
WEXEL_BINDING_CLASS(QTextCursor, valueTables<QTextCursor>(WEXEL_ROWS(textCursorConstructors),
                                                          WEXEL_ROWS(textCursorMethods)))

int polygonFSize(QPolygonF *p) { return int(p->size()); }
const ConstructorRow polygonFConstructors[] = {constructor<QPolygonF>()};
// isClosed compares the first point with the last, so a closed square has size 5, not 4. The
// adapter narrows Qt's size to int.
const MethodRow polygonFMethods[] = {WEXEL_ADAPTER(QPolygonF, size, &polygonFSize),
                                     WEXEL_METHOD(QPolygonF, boundingRect), WEXEL_METHOD(QPolygonF, isClosed)};
WEXEL_BINDING_CLASS(QPolygonF, valueTables<QPolygonF>(WEXEL_ROWS(polygonFConstructors), WEXEL_ROWS(polygonFMethods)))

const ConstructorRow pathConstructors[] = {constructor<QPainterPath>()};
// elementCount counts stored elements, not drawn segments: a move followed by one cubic curve
// gives 1 + 3 = 4.
const MethodRow painterPathMethods[] = {WEXEL_METHOD(QPainterPath, elementCount),
                                        WEXEL_METHOD(QPainterPath, boundingRect), WEXEL_METHOD(QPainterPath, isEmpty),
                                        WEXEL_METHOD(QPainterPath, length)};
WEXEL_BINDING_CLASS(QPainterPath, valueTables<QPainterPath>(WEXEL_ROWS(pathConstructors), WEXEL_ROWS(painterPathMethods)))

} // namespace

// The binding classes sit in the unnamed namespace, so this function is their only way out: a
// class added above also needs a line here. The new objects are not kept or deleted here.
void wexelinit_qgraphicsitem()
{
    // Bases come before the classes that name them: QGraphicsItem, then the abstract shape, then
    // the rest. Keep that order when adding an item.
    new WexelClass_QGraphicsItem;
    new WexelClass_QAbstractGraphicsShapeItem;
    new WexelClass_QGraphicsEllipseItem;
    new WexelClass_QGraphicsSimpleTextItem;
    new WexelClass_QGraphicsRectItem;
    new WexelClass_QGraphicsPolygonItem;
    new WexelClass_QGraphicsPathItem;
    new WexelClass_QGraphicsLineItem;
    new WexelClass_QGraphicsItemGroup;
    new WexelClass_QGraphicsPixmapItem;
    new WexelClass_QGraphicsTextItem;
    new WexelClass_QTransform;
    new WexelClass_QTextCursor;
    new WexelClass_QPolygonF;
    new WexelClass_QPainterPath;
}

} // namespace Wexel
