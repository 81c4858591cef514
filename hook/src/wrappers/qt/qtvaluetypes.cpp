#include "qtvaluetypes.h"

#include "inspector.h"

#include <QtCore/QBitArray>
#include <QtCore/QDateTime>
#include <QtCore/QEasingCurve>
#include <QtCore/QModelIndex>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QRect>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QBitmap>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>
#include <QtGui/QQuaternion>
#include <QtGui/QRegion>
#include <QtGui/QVector2D>
#include <QtGui/QVector3D>
#include <QtGui/QVector4D>
#include <QtWidgets/QSizePolicy>

namespace Wexel {
namespace QtWrapper {

namespace {
template<typename T>
ValueType entry(const char *name)
{
    return ValueType{
        name, QMetaType::fromType<T>().id(),
        [](const QVariant &variant) -> void * {
            if constexpr (std::is_same_v<T, QVariant>)
                return new QVariant(variant);
            else
                return new T(qvariant_cast<T>(variant));
        },
        [](const void *value) {
            if constexpr (std::is_same_v<T, QVariant>)
                return *static_cast<const QVariant *>(value);
            else
                return QVariant::fromValue(*static_cast<const T *>(value));
        },
        []() -> void * { return new T(); },
        [](void *value) { delete static_cast<T *>(value); }};
}

// Items that scripts keep follow their row and never reach a dead model.
ValueType persistentModelIndexEntry()
{
    return ValueType{
        "QModelIndex", QMetaType::fromType<QModelIndex>().id(),
        [](const QVariant &variant) -> void * { return new QPersistentModelIndex(qvariant_cast<QModelIndex>(variant)); },
        [](const void *value) {
            return QVariant::fromValue(QModelIndex(*static_cast<const QPersistentModelIndex *>(value)));
        },
        []() -> void * { return new QPersistentModelIndex(); },
        [](void *value) { delete static_cast<QPersistentModelIndex *>(value); }, true};
}
}

const QList<ValueType> &valueTypes()
{
    static const QList<ValueType> types{
        entry<QBitmap>("QBitmap"), entry<QBrush>("QBrush"), entry<QColor>("QColor"),
        entry<QCursor>("QCursor"), entry<QImage>("QImage"), persistentModelIndexEntry(),
        entry<QPersistentModelIndex>("QPersistentModelIndex"), entry<QPalette>("QPalette"),
        entry<QPixmap>("QPixmap"), entry<QPolygon>("QPolygon"), entry<QRegion>("QRegion"),
        entry<QPen>("QPen"), entry<QKeySequence>("QKeySequence"), entry<QSizePolicy>("QSizePolicy"),
        entry<QUrl>("QUrl"), entry<QFont>("QFont"), entry<QPointF>("QPointF"), entry<QSizeF>("QSizeF"),
        entry<QRectF>("QRectF"), entry<QIcon>("QIcon"), entry<QMatrix4x4>("QMatrix4x4"),
        entry<QQuaternion>("QQuaternion"), entry<QVector2D>("QVector2D"), entry<QVector3D>("QVector3D"),
        entry<QVector4D>("QVector4D"), entry<QEasingCurve>("QEasingCurve"),
        entry<QVariantList>("QList<QVariant>"), entry<QVariantMap>("QVariantMap"), entry<QTime>("QTime"),
        entry<QBitArray>("QBitArray"), entry<QByteArray>("QByteArray"), entry<QDate>("QDate"),
        entry<QDateTime>("QDateTime"), entry<QString>("QString"), entry<QStringList>("QStringList"),
        entry<QRect>("QRect"), entry<QSize>("QSize"), entry<QPoint>("QPoint"),
        entry<QRegularExpression>("QRegularExpression"), entry<QVariant>("QVariant")};
    return types;
}

const ValueType *valueTypeOfMetaType(int metaType)
{
    for (const ValueType &type : valueTypes()) {
        if (type.metaType == metaType)
            return &type;
    }
    return nullptr;
}

void *convertedCopy(int metaType, const void *value)
{
    const ValueType *type = valueTypeOfMetaType(metaType);
    return type && type->converted ? type->fromVariant(QVariant(QMetaType(metaType), value)) : nullptr;
}

QVariant convertedVariant(int metaType, const void *held)
{
    const ValueType *type = valueTypeOfMetaType(metaType);
    return type && type->converted && held ? type->toVariant(held) : QVariant();
}

const Class *valueClass(const ValueType &type)
{
    return Inspector::self()->type(QString::fromLatin1(type.className));
}

} // namespace QtWrapper
} // namespace Wexel
