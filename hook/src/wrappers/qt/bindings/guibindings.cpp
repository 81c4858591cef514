// Script classes of the Qt GUI value types, QAction and the painter's hints.

#include "bindingthunks.h"
#include "globalclass.h"
#include "inspector.h"
#include "wexelqtwrapper.h"

#include <QAction>
#include <QBitmap>
#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMatrix4x4>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QQuaternion>
#include <QRegion>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

namespace Wexel {

using namespace Binding;

namespace {

// QColor

void colorSetNamedColor(QColor *c, const QString &name)
{
    *c = QColor::fromString(name);
}
// QColor::name has a defaulted format parameter, which a member pointer would not carry; the
// adapter lets the default apply. That format leaves out alpha, so red at alpha 128 still gives
// "#ff0000".
QString colorName(QColor *c) { return c->name(); }

// The types after the first are the constructor's parameters. The integer form lists all four,
// red, green, blue and alpha, since Qt's default for alpha is not part of the type list.
const ConstructorRow colorConstructors[] = {constructor<QColor>(), constructor<QColor, int, int, int, int>(),
                                            constructor<QColor, const QString &>()};
// setNamedColor assigns a whole new colour, so the old alpha is lost as well, and a name Qt cannot
// parse leaves the colour invalid, which isValid shows. rgba packs the parts as 0xAARRGGBB: red at
// alpha 128 is 0x80ff0000.
const MethodRow colorMethods[] = {
    WEXEL_ADAPTER(QColor, name, &colorName),
    WEXEL_ADAPTER(QColor, setNamedColor, &colorSetNamedColor),
    WEXEL_METHOD(QColor, isValid),
    WEXEL_METHOD(QColor, red),
    WEXEL_METHOD(QColor, green),
    WEXEL_METHOD(QColor, blue),
    WEXEL_METHOD(QColor, alpha),
    WEXEL_METHOD(QColor, setRed),
    WEXEL_METHOD(QColor, setGreen),
    WEXEL_METHOD(QColor, setBlue),
    WEXEL_METHOD(QColor, setAlpha),
    WEXEL_METHOD(QColor, rgba),
};
WEXEL_BINDING_CLASS(QColor, valueTables<QColor>(WEXEL_ROWS(colorConstructors), WEXEL_ROWS(colorMethods)))

// QBrush and QPen

const ConstructorRow brushConstructors[] = {constructor<QBrush>(), constructor<QBrush, const QColor &, Qt::BrushStyle>()};
// setColor is overloaded in Qt, so the cast picks the form that takes a QColor. Setting a colour
// does not change the style: a default brush has Qt::NoBrush and paints nothing until setStyle is
// called too.
const MethodRow brushMethods[] = {
    WEXEL_METHOD(QBrush, style),
    WEXEL_METHOD(QBrush, setStyle),
    WEXEL_METHOD(QBrush, color),
    WEXEL_OVERLOAD(QBrush, setColor, void (QBrush::*)(const QColor &)),
    WEXEL_METHOD(QBrush, isOpaque),
};
WEXEL_BINDING_CLASS(QBrush, valueTables<QBrush>(WEXEL_ROWS(brushConstructors), WEXEL_ROWS(brushMethods)))

const ConstructorRow penConstructors[] = {constructor<QPen>(), constructor<QPen, const QColor &>()};
// width is the integer form, so a fractional pen width cannot be read exactly. The line style can
// be read but has no setter row, unlike the cap and join styles.
const MethodRow penMethods[] = {
    WEXEL_METHOD(QPen, width),
    WEXEL_METHOD(QPen, setWidth),
    WEXEL_METHOD(QPen, color),
    WEXEL_METHOD(QPen, setColor),
    WEXEL_METHOD(QPen, capStyle),
    WEXEL_METHOD(QPen, setCapStyle),
    WEXEL_METHOD(QPen, joinStyle),
    WEXEL_METHOD(QPen, setJoinStyle),
    WEXEL_METHOD(QPen, style),
};
WEXEL_BINDING_CLASS(QPen, valueTables<QPen>(WEXEL_ROWS(penConstructors), WEXEL_ROWS(penMethods)))

// QFont

QString fontFamily(QFont *f) { return f->family(); }
// The adapter gets a pointer to the script's font and changes that object in place.
void fontSetFamily(QFont *f, const QString &family) { f->setFamily(family); }

const ConstructorRow fontConstructors[] = {constructor<QFont>(), constructor<QFont, const QString &>()};
// Point size and pixel size exclude each other: after setPixelSize(12), pointSize returns -1, and
// the reverse holds too. bold and weight share one value, so setBold(true) makes weight return
// QFont::Bold.
const MethodRow fontMethods[] = {
    WEXEL_ADAPTER(QFont, family, &fontFamily),
    WEXEL_ADAPTER(QFont, setFamily, &fontSetFamily),
    WEXEL_METHOD(QFont, pointSize),
    WEXEL_METHOD(QFont, setPointSize),
    WEXEL_METHOD(QFont, pixelSize),
    WEXEL_METHOD(QFont, setPixelSize),
    WEXEL_METHOD(QFont, weight),
    WEXEL_METHOD(QFont, setWeight),
    WEXEL_METHOD(QFont, bold),
    WEXEL_METHOD(QFont, setBold),
    WEXEL_METHOD(QFont, italic),
    WEXEL_METHOD(QFont, setItalic),
    WEXEL_METHOD(QFont, underline),
    WEXEL_METHOD(QFont, setUnderline),
    WEXEL_METHOD(QFont, strikeOut),
    WEXEL_METHOD(QFont, setStrikeOut),
    WEXEL_METHOD(QFont, fixedPitch),
    WEXEL_METHOD(QFont, setFixedPitch),
    WEXEL_METHOD(QFont, toString),
};
// This row brings its own meta-object, whereas the QPainter row leaves it null and relies on the
// one set in its Tables. The final false says the weights are not a mask.
const EnumRow fontEnums[] = {{"Weight", &QFont::staticMetaObject, nullptr, false}};
WEXEL_BINDING_CLASS(QFont, valueTables<QFont>(WEXEL_ROWS(fontConstructors), WEXEL_ROWS(fontMethods),
                                              WEXEL_ROWS(fontEnums)))

// QPalette: the brushes of the current colour group.

const ConstructorRow paletteConstructors[] = {constructor<QPalette>()};
// These getters take no colour group, so a script cannot ask for the disabled brushes while
// another group is current. There are no setters; the palette is read-only through these rows.
const MethodRow paletteMethods[] = {
    WEXEL_METHOD(QPalette, alternateBase),
    WEXEL_METHOD(QPalette, base),
    WEXEL_METHOD(QPalette, brightText),
    WEXEL_METHOD(QPalette, button),
    WEXEL_METHOD(QPalette, buttonText),
    WEXEL_METHOD(QPalette, dark),
    WEXEL_METHOD(QPalette, highlight),
    WEXEL_METHOD(QPalette, highlightedText),
    WEXEL_METHOD(QPalette, light),
    WEXEL_METHOD(QPalette, link),
    WEXEL_METHOD(QPalette, linkVisited),
    WEXEL_METHOD(QPalette, mid),
    WEXEL_METHOD(QPalette, midlight),
    WEXEL_METHOD(QPalette, shadow),
    WEXEL_METHOD(QPalette, text),
    WEXEL_METHOD(QPalette, toolTipBase),
    WEXEL_METHOD(QPalette, toolTipText),
    WEXEL_METHOD(QPalette, window),
    WEXEL_METHOD(QPalette, windowText),
};
WEXEL_BINDING_CLASS(QPalette, valueTables<QPalette>(WEXEL_ROWS(paletteConstructors), WEXEL_ROWS(paletteMethods)))

// Images

const ConstructorRow imageConstructors[] = {constructor<QImage>()};
// pixel also exists for a QPoint; the cast picks the form with x and y. Valid x runs from 0 to
// width() - 1, so 639 is the last column of an image 640 wide, and a null image has no valid
// position. The result can be split with qRed and the other functions added by wexelginit_qrgb.
const MethodRow imageMethods[] = {
    WEXEL_METHOD(QImage, depth),
    WEXEL_METHOD(QImage, hasAlphaChannel),
    WEXEL_METHOD(QImage, height),
    WEXEL_METHOD(QImage, width),
    WEXEL_METHOD(QImage, isNull),
    WEXEL_METHOD(QImage, size),
    WEXEL_OVERLOAD(QImage, pixel, QRgb (QImage::*)(int, int) const),
};
WEXEL_BINDING_CLASS(QImage, valueTables<QImage>(WEXEL_ROWS(imageConstructors), WEXEL_ROWS(imageMethods)))

QImage pixmapToImage(QPixmap *p) { return p->toImage(); }
// A pixmap made from a width and height has undefined contents until something is drawn on it, and
// a width or height of 0 gives a null pixmap.
const ConstructorRow pixmapConstructors[] = {constructor<QPixmap>(), constructor<QPixmap, int, int>()};
// There is no row for reading a pixel; a script calls toImage first and then uses pixel on the
// QImage it gets.
const MethodRow pixmapMethods[] = {
    WEXEL_METHOD(QPixmap, depth),
    WEXEL_METHOD(QPixmap, hasAlphaChannel),
    WEXEL_METHOD(QPixmap, height),
    WEXEL_METHOD(QPixmap, width),
    WEXEL_METHOD(QPixmap, isNull),
    WEXEL_METHOD(QPixmap, size),
    WEXEL_ADAPTER(QPixmap, toImage, &pixmapToImage),
};
WEXEL_BINDING_CLASS(QPixmap, valueTables<QPixmap>(WEXEL_ROWS(pixmapConstructors), WEXEL_ROWS(pixmapMethods)))

Tables bitmapTables()
{
    // Static, because the returned table refers to this array after the function has ended; an
    // automatic array would leave it pointing at dead storage.
    static const ConstructorRow constructors[] = {constructor<QBitmap>()};
    Tables t = valueTables<QBitmap>(WEXEL_ROWS(constructors), WEXEL_NO_ROWS);
    // Set after the call, since the arguments to valueTables name no base. With no method rows of
    // its own, QBitmap depends on this name for size, depth, toImage and the rest.
    t.superName = "QPixmap";
    return t;
}
WEXEL_BINDING_CLASS(QBitmap, bitmapTables())

QString iconName(QIcon *i) { return i->name(); }
const ConstructorRow iconConstructors[] = {constructor<QIcon>()};
// name is the theme name of the icon, so it is empty for an icon built from a pixmap or file even
// though isNull is false.
const MethodRow iconMethods[] = {
    WEXEL_METHOD(QIcon, isNull),
    WEXEL_ADAPTER(QIcon, name, &iconName),
};
WEXEL_BINDING_CLASS(QIcon, valueTables<QIcon>(WEXEL_ROWS(iconConstructors), WEXEL_ROWS(iconMethods)))

const ConstructorRow cursorConstructors[] = {constructor<QCursor>(), constructor<QCursor, Qt::CursorShape>()};
// pos is static in QCursor, so its cast is to a plain function pointer, not a member pointer; it
// also picks the overload without a screen. The result is the mouse position on the screen,
// whichever cursor object it is called on.
const MethodRow cursorMethods[] = {
    WEXEL_METHOD(QCursor, shape),
    WEXEL_OVERLOAD(QCursor, pos, QPoint (*)()),
};
WEXEL_BINDING_CLASS(QCursor, valueTables<QCursor>(WEXEL_ROWS(cursorConstructors), WEXEL_ROWS(cursorMethods)))

QString keySequenceText(QKeySequence *k) { return k->toString(); }
const ConstructorRow keySequenceConstructors[] = {constructor<QKeySequence>(),
                                                  constructor<QKeySequence, const QString &>()};
// count is the number of key combinations, not of keys: "Ctrl+X, Ctrl+C" gives 2. toString goes
// through an adapter that leaves its format at Qt's default, the portable text.
const MethodRow keySequenceMethods[] = {
    WEXEL_METHOD(QKeySequence, count),
    WEXEL_METHOD(QKeySequence, isEmpty),
    WEXEL_ADAPTER(QKeySequence, toString, &keySequenceText),
};
WEXEL_BINDING_CLASS(QKeySequence,
                    valueTables<QKeySequence>(WEXEL_ROWS(keySequenceConstructors), WEXEL_ROWS(keySequenceMethods)))

// Polygons and regions

int polygonSize(QPolygon *p) { return int(p->size()); }
// Through an adapter: QList's own member, called on a QPolygon, warns in
// gcc's optimised builds.
bool polygonIsEmpty(QPolygon *p) { return p->isEmpty(); }
// value returns a default QPoint when the index is out of range, where at would assert. With 4
// points, index 4 or -1 gives (0, 0), which looks like a real point at the origin, so callers have
// to compare with size.
QPoint polygonPoint(QPolygon *p, int i) { return p->value(i); }
// The bool says whether to close the rectangle: false gives 4 points, true gives 5 with the first
// repeated at the end.
const ConstructorRow polygonConstructors[] = {constructor<QPolygon>(), constructor<QPolygon, const QRect &, bool>()};
const MethodRow polygonMethods[] = {
    WEXEL_ADAPTER(QPolygon, size, &polygonSize),
    WEXEL_ADAPTER(QPolygon, isEmpty, &polygonIsEmpty),
    WEXEL_ADAPTER(QPolygon, point, &polygonPoint),
    WEXEL_METHOD(QPolygon, boundingRect),
};
WEXEL_BINDING_CLASS(QPolygon, valueTables<QPolygon>(WEXEL_ROWS(polygonConstructors), WEXEL_ROWS(polygonMethods)))

const ConstructorRow regionConstructors[] = {constructor<QRegion>(), constructor<QRegion, const QRect &>()};
// The cast picks the point form of contains; the rectangle form is not bound. boundingRect can
// cover points that contains denies, as a region may have gaps.
const MethodRow regionMethods[] = {
    WEXEL_METHOD(QRegion, isEmpty),
    WEXEL_METHOD(QRegion, boundingRect),
    WEXEL_OVERLOAD(QRegion, contains, bool (QRegion::*)(const QPoint &) const),
};
WEXEL_BINDING_CLASS(QRegion, valueTables<QRegion>(WEXEL_ROWS(regionConstructors), WEXEL_ROWS(regionMethods)))

// Vectors, quaternions and matrices

const ConstructorRow matrixConstructors[] = {constructor<QMatrix4x4>()};
// A default-constructed matrix is already the identity, with determinant 1. setToIdentity resets
// the matrix in place.
const MethodRow matrixMethods[] = {
    WEXEL_METHOD(QMatrix4x4, isIdentity),
    WEXEL_METHOD(QMatrix4x4, setToIdentity),
    WEXEL_METHOD(QMatrix4x4, determinant),
};
WEXEL_BINDING_CLASS(QMatrix4x4, valueTables<QMatrix4x4>(WEXEL_ROWS(matrixConstructors), WEXEL_ROWS(matrixMethods)))

const ConstructorRow vector2DConstructors[] = {constructor<QVector2D>(), constructor<QVector2D, float, float>()};
// Components are floats, and length is the Euclidean length: (3, 4) gives 5.
const MethodRow vector2DMethods[] = {
    WEXEL_METHOD(QVector2D, x),
    WEXEL_METHOD(QVector2D, y),
    WEXEL_METHOD(QVector2D, setX),
    WEXEL_METHOD(QVector2D, setY),
    WEXEL_METHOD(QVector2D, length),
};
WEXEL_BINDING_CLASS(QVector2D, valueTables<QVector2D>(WEXEL_ROWS(vector2DConstructors), WEXEL_ROWS(vector2DMethods)))

const ConstructorRow vector3DConstructors[] = {constructor<QVector3D>(),
                                               constructor<QVector3D, float, float, float>()};
const MethodRow vector3DMethods[] = {
    WEXEL_METHOD(QVector3D, x),
    WEXEL_METHOD(QVector3D, y),
    WEXEL_METHOD(QVector3D, z),
    WEXEL_METHOD(QVector3D, setX),
    WEXEL_METHOD(QVector3D, setY),
    WEXEL_METHOD(QVector3D, setZ),
    WEXEL_METHOD(QVector3D, length),
};
WEXEL_BINDING_CLASS(QVector3D, valueTables<QVector3D>(WEXEL_ROWS(vector3DConstructors), WEXEL_ROWS(vector3DMethods)))

const ConstructorRow vector4DConstructors[] = {constructor<QVector4D>(),
                                               constructor<QVector4D, float, float, float, float>()};
// The rows list w first, but the four-float constructor takes x, y, z, w in that order. w counts
// in length: (1, 1, 1, 1) gives 2.
const MethodRow vector4DMethods[] = {
    WEXEL_METHOD(QVector4D, w),
    WEXEL_METHOD(QVector4D, x),
    WEXEL_METHOD(QVector4D, y),
    WEXEL_METHOD(QVector4D, z),
    WEXEL_METHOD(QVector4D, setW),
    WEXEL_METHOD(QVector4D, setX),
    WEXEL_METHOD(QVector4D, setY),
    WEXEL_METHOD(QVector4D, setZ),
    WEXEL_METHOD(QVector4D, length),
};
WEXEL_BINDING_CLASS(QVector4D, valueTables<QVector4D>(WEXEL_ROWS(vector4DConstructors), WEXEL_ROWS(vector4DMethods)))

const ConstructorRow quaternionConstructors[] = {constructor<QQuaternion>(),
                                                 constructor<QQuaternion, float, float, float, float>()};
// Here the constructor takes the scalar first, unlike QVector4D with w last: (1, 0, 0, 0) is the
// identity, and (0, 0, 0, 1) is not.
const MethodRow quaternionMethods[] = {
    WEXEL_METHOD(QQuaternion, scalar),
    WEXEL_METHOD(QQuaternion, x),
    WEXEL_METHOD(QQuaternion, y),
    WEXEL_METHOD(QQuaternion, z),
    WEXEL_METHOD(QQuaternion, setScalar),
    WEXEL_METHOD(QQuaternion, setX),
    WEXEL_METHOD(QQuaternion, setY),
    WEXEL_METHOD(QQuaternion, setZ),
    WEXEL_METHOD(QQuaternion, isIdentity),
};
WEXEL_BINDING_CLASS(QQuaternion,
                    valueTables<QQuaternion>(WEXEL_ROWS(quaternionConstructors), WEXEL_ROWS(quaternionMethods)))

// QPainter: only the scope of its render hints.

const EnumRow painterEnums[] = {{"RenderHint", nullptr, nullptr, false}};
// Filled by hand rather than through valueTables: with no constructor or method rows set, a script
// gets no painter to draw with.
Tables painterTables()
{
    Tables t;
    // The enum row has a null meta-object, so RenderHint has to be found through this one.
    t.metaObject = &QPainter::staticMetaObject;
    t.enums = painterEnums;
    // Must match the length of painterEnums; a second row there needs a 2 here.
    t.numEnums = 1;
    return t;
}
WEXEL_BINDING_CLASS(QPainter, painterTables())

// QAction

const MethodRow actionMethods[] = {
    WEXEL_METHOD(QAction, text),
    WEXEL_METHOD(QAction, setText),
    WEXEL_METHOD(QAction, iconText),
    WEXEL_METHOD(QAction, toolTip),
    WEXEL_METHOD(QAction, isEnabled),
    WEXEL_METHOD(QAction, setEnabled),
    WEXEL_METHOD(QAction, isVisible),
    WEXEL_METHOD(QAction, setVisible),
    WEXEL_METHOD(QAction, isCheckable),
    WEXEL_METHOD(QAction, isChecked),
    WEXEL_METHOD(QAction, setChecked),
    WEXEL_METHOD(QAction, isSeparator),
    WEXEL_METHOD(QAction, shortcut),
    WEXEL_METHOD(QAction, trigger),
    WEXEL_METHOD(QAction, toggle),
};
// These rows are also what the property rows below point to by name, so renaming or removing one
// means changing both tables. There is no setter for checkable, and trigger does nothing on a
// disabled action.
WEXEL_BINDING_CLASS(QAction, qobjectTables<QAction>(WEXEL_ROWS(actionMethods)))

// The Qt properties of an entry, by their Qt names, so that names written
// with them ("text") are matched against them.
const PropertyRow actionProperties[] = {
    {"QString", "text", "text", "setText"},
    {"QString", "iconText", "iconText", nullptr},
    {"QString", "toolTip", "toolTip", nullptr},
    {"bool", "enabled", "isEnabled", "setEnabled"},
    {"bool", "visible", "isVisible", "setVisible"},
    {"bool", "checkable", "isCheckable", nullptr},
    {"bool", "checked", "isChecked", "setChecked"},
    {"QKeySequence", "shortcut", "shortcut", nullptr},
};
// Gives QAction's properties to scripts. A row holds type, property name, getter and setter;
// "enabled" is read with isEnabled and written with setEnabled, while a null setter, as for
// "shortcut", leaves the property without a way to write it.
class WexelPropertyDelegate_QAction : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QAction() : BindingPropertyDelegate("QAction", WEXEL_ROWS(actionProperties)) {}
};

// Free functions of the colour value header.
SharedPtr<Object> rgbPart(void **args, int (*part)(QRgb))
{
    // The script's integer is signed, QRgb is unsigned; the cast keeps the bits. Opaque red,
    // 0xffff0000, arrives as -65536 and turns back into the same pattern, so qRed still gives 255.
    // args[0] must point to an int, as the signature in wexelginit_qrgb declares.
    return Inspector::self()->createPrimitive(part(QRgb(*static_cast<int *>(args[0]))));
}

} // namespace

// Each function from here on makes the binding object of its type. They stand outside the unnamed
// namespace so that other source files can call them, and they do not keep the pointer.
void wexelinit_qcolor() { new WexelClass_QColor; }
void wexelinit_qbrush() { new WexelClass_QBrush; }
void wexelinit_qpen() { new WexelClass_QPen; }
void wexelinit_qfont() { new WexelClass_QFont; }
void wexelinit_qpalette() { new WexelClass_QPalette; }
void wexelinit_qimage() { new WexelClass_QImage; }
void wexelinit_qpixmap() { new WexelClass_QPixmap; }
void wexelinit_qbitmap() { new WexelClass_QBitmap; }
void wexelinit_qicon() { new WexelClass_QIcon; }
void wexelinit_qcursor() { new WexelClass_QCursor; }
void wexelinit_qkeysequence() { new WexelClass_QKeySequence; }
void wexelinit_qpolygon() { new WexelClass_QPolygon; }
void wexelinit_qregion() { new WexelClass_QRegion; }
void wexelinit_qmatrix4x4() { new WexelClass_QMatrix4x4; }
void wexelinit_qvector2d() { new WexelClass_QVector2D; }
void wexelinit_qvector3d() { new WexelClass_QVector3D; }
void wexelinit_qvector4d() { new WexelClass_QVector4D; }
void wexelinit_qquaternion() { new WexelClass_QQuaternion; }
void wexelinit_qpainter() { new WexelClass_QPainter; }
void wexelinit_qaction()
{
    // QAction needs two objects: this one carries the methods, the delegate carries the
    // properties.
    new WexelClass_QAction;
    new WexelPropertyDelegate_QAction;
}

// Adds five global functions that each take a packed colour and return one integer part of it.
void wexelginit_qrgb()
{
    // globalClass gives a const pointer, but addMethod below has to change the class. Neither cast
    // alters a null pointer, so the check after them still catches a missing global class.
    auto *global = static_cast<GlobalClass *>(const_cast<Class *>(Inspector::self()->globalClass()));
    if (!global)
        return;
    // Used for both the parameter and the result. It has to stay the int type, because rgbPart
    // reads the argument through an int pointer.
    const Class *integer = Inspector::self()->type(Inspector::Int);
    Signature one;
    // One signature serves all five functions, as they differ only in name and in the part they
    // take.
    one.append(Argument(QStringLiteral("rgb"), integer, 0, 0));
    const Argument ret(integer, 0, 0);
    struct Part
    {
        const char *name;
        GlobalMethod::RawFunction function;
    };
    // The lambdas capture nothing, which lets the inner ones convert to the plain function pointer
    // rgbPart expects. For 0x80ff0000, qAlpha gives 128 and qRed 255; qGray ignores alpha and
    // weighs the colours, giving 255 * 11 / 32 = 87.
    static const Part parts[] = {
        {"qRed", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qRed(v); }); }},
        {"qGreen", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qGreen(v); }); }},
        {"qBlue", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qBlue(v); }); }},
        {"qAlpha", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qAlpha(v); }); }},
        {"qGray", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qGray(v); }); }},
    };
    // A new function needs only another entry in parts, as long as it takes one packed colour and
    // returns an int.
    for (const Part &p : parts)
        global->addMethod(new GlobalMethod(p.function, ret, QString::fromLatin1(p.name), one, true));
}

} // namespace Wexel
