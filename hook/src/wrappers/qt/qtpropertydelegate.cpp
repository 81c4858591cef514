#include "qtpropertydelegate.h"

#include "propertydeclarationdelegate.h"

#include <cstring>

namespace Wexel {
namespace QtWrapper {

namespace {
enum Kind { GetSet, ReadOnly, Explicit };

// Consecutive rows of one class make one delegate. Names are blank
// separated; an explicit row gives its getter and setter.
struct Row
{
    const char *className;
    Kind kind;
    const char *type;
    const char *names;
    const char *getter = nullptr;
    const char *setter = nullptr;
};

const Row rows[] = {
    {"QSize", GetSet, "int", "width height"},
    {"QPoint", GetSet, "int", "x y"},
    {"QRect", GetSet, "int", "x y width height"},
    {"QSizeF", GetSet, "double", "width height"},
    {"QPointF", GetSet, "double", "x y"},
    {"QRectF", GetSet, "double", "x y width height"},
    {"QFont", GetSet, "QString", "family"},
    {"QFont", GetSet, "int", "pointSize pixelSize weight"},
    {"QFont", GetSet, "bool", "bold italic underline strikeOut fixedPitch"},
    {"QUrl", GetSet, "QString", "password host"},
    {"QUrl", GetSet, "int", "port"},
    {"QUrl", GetSet, "QString", "path query fragment userName scheme"},
    {"QColor", Explicit, "QString", "name", "name", "setNamedColor"},
    {"QColor", GetSet, "int", "red green blue"},
    {"QPen", GetSet, "int", "width"},
    {"QPen", GetSet, "QColor", "color"},
    {"QPen", GetSet, "int", "capStyle joinStyle"},
    {"QBrush", GetSet, "int", "style"},
    {"QBrush", GetSet, "QColor", "color"},
    {"QHeaderView", ReadOnly, "int", "orientation"},
    {"QImage", ReadOnly, "int", "depth"},
    {"QImage", ReadOnly, "bool", "hasAlphaChannel"},
    {"QImage", ReadOnly, "int", "height width"},
    {"QPixmap", ReadOnly, "int", "depth"},
    {"QPixmap", ReadOnly, "bool", "hasAlphaChannel"},
    {"QPixmap", ReadOnly, "int", "height width"},
    {"QToolButton", ReadOnly, "bool", "autoRaise"},
    {"QToolButton", ReadOnly, "QAction", "defaultAction"},
    {"QToolButton", ReadOnly, "QMenu", "menu"},
    {"QLineEdit", ReadOnly, "QMargins", "textMargins"},
    {"QQuaternion", GetSet, "double", "scalar x y z"},
    {"QVector2D", GetSet, "double", "x y"},
    {"QVector3D", GetSet, "double", "x y z"},
    {"QVector4D", GetSet, "double", "w x y z"},
    {"QWidget", ReadOnly, "QMargins", "contentsMargins"},
    {"QRegularExpression", GetSet, "QString", "pattern"},
    {"QRegularExpression", Explicit, "bool", "valid", "isValid", ""},
    {"QRegularExpression", ReadOnly, "QString", "errorString"},
    {"QPalette", ReadOnly, "QBrush",
     "alternateBase base brightText button buttonText dark highlight highlightedText light link linkVisited mid "
     "midlight shadow text toolTipBase toolTipText window windowText"},
    {"QAbstractScrollArea", ReadOnly, "QMargins", "viewportMargins"},
};

void declare(PropertyDeclarationDelegate::Builder &builder, const Row &row)
{
    if (row.kind == Explicit) {
        builder.property(QString::fromLatin1(row.type), QString::fromLatin1(row.names),
                         QString::fromLatin1(row.getter), QString::fromLatin1(row.setter));
        return;
    }
    for (const QByteArray &name : QByteArray(row.names).split(' ')) {
        if (row.kind == GetSet)
            builder.getSetProperty(row.type, name.constData());
        else
            builder.readonlyProperty(row.type, name.constData());
    }
}
}

void addQtPropertyDelegates()
{
    const int count = int(sizeof(rows) / sizeof(rows[0]));
    for (int first = 0; first < count;) {
        auto builder = PropertyDeclarationDelegate::forType(QString::fromLatin1(rows[first].className));
        int next = first;
        for (; next < count && std::strcmp(rows[next].className, rows[first].className) == 0; ++next)
            declare(builder, rows[next]);
        builder.build();
        first = next;
    }
}

} // namespace QtWrapper
} // namespace Wexel
