#include "qvariantdelegates.h"

#include "class.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtvaluetypes.h"

#include <QtCore/QMetaType>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

namespace Wexel {
namespace QtWrapper {

namespace {
template<typename T>
T *dataOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<T *>(object->data()) : nullptr;
}

const Class *stringClass()
{
    return Inspector::self()->type(Inspector::Char);
}

QMetaType metaTypeNamed(const QByteArray &name)
{
    return QMetaType::fromName(name);
}

bool canCastQVariant(const Class *cls)
{
    if (!cls)
        return false;
    if (cls == stringClass())
        return true;
    const QByteArray name = cls->className().toLatin1();
    return metaTypeNamed(name).isValid() || metaTypeNamed(name + '*').isValid();
}

QVariant *valueToNewQVariant(void *value, const QByteArray &className)
{
    const QMetaType valueType = metaTypeNamed(className);
    if (!valueType.isValid() || !value)
        return nullptr;
    const QVariant converted = convertedVariant(valueType.id(), value);
    return converted.isValid() ? new QVariant(converted) : new QVariant(valueType, value);
}

QVariant *pointerToNewQVariant(void *pointer, const QByteArray &className)
{
    const QMetaType pointerType = metaTypeNamed(className + '*');
    if (pointerType.isValid())
        return new QVariant(pointerType, &pointer);
    return valueToNewQVariant(pointer, className);
}

SharedPtr<Object> owning(SharedPtr<Object> object)
{
    if (object)
        object->setAutoDelete(true);
    return object;
}
}

QString QUrlConversionDelegate::toString(SharedPtr<Object> object)
{
    const QUrl *url = dataOf<QUrl>(object);
    return url ? url->toString() : QString();
}

void QUrlConversionDelegate::fromString(const QString &value, SharedPtr<Object> object)
{
    if (QUrl *url = dataOf<QUrl>(object))
        url->setUrl(value, QUrl::TolerantMode);
}

QString QVariantConversionDelegate::toString(SharedPtr<Object> object)
{
    const QVariant *v = dataOf<QVariant>(object);
    return v ? v->toString() : QString();
}

int QVariantConversionDelegate::toInteger(SharedPtr<Object> object)
{
    const QVariant *v = dataOf<QVariant>(object);
    return v ? v->toInt() : 0;
}

double QVariantConversionDelegate::toDouble(SharedPtr<Object> object)
{
    const QVariant *v = dataOf<QVariant>(object);
    return v ? v->toDouble() : 0.0;
}

bool QVariantConversionDelegate::toBoolean(SharedPtr<Object> object)
{
    const QVariant *v = dataOf<QVariant>(object);
    return v ? v->toBool() : false;
}

void QVariantConversionDelegate::fromString(const QString &value, SharedPtr<Object> object)
{
    if (QVariant *v = dataOf<QVariant>(object))
        *v = QVariant(value);
}

void QVariantConversionDelegate::fromInteger(int value, SharedPtr<Object> object)
{
    if (QVariant *v = dataOf<QVariant>(object))
        *v = QVariant(value);
}

void QVariantConversionDelegate::fromDouble(double value, SharedPtr<Object> object)
{
    if (QVariant *v = dataOf<QVariant>(object))
        *v = QVariant(value);
}

void QVariantConversionDelegate::fromBoolean(bool value, SharedPtr<Object> object)
{
    if (QVariant *v = dataOf<QVariant>(object))
        *v = QVariant(value);
}

QVariantCastDelegate::QVariantCastDelegate()
    : CastDelegate(QStringLiteral("QVariant")), m_variantClass(Inspector::self()->type(QStringLiteral("QVariant")))
{
}

bool QVariantCastDelegate::canCastTo(const Class *target)
{
    return canCastQVariant(target);
}

bool QVariantCastDelegate::canCastFrom(const Class *source)
{
    return canCastQVariant(source);
}

SharedPtr<Object> QVariantCastDelegate::castTo(SharedPtr<Object> object, const Class *target)
{
    const QVariant *v = dataOf<QVariant>(object);
    if (!v || !target)
        return SharedPtr<Object>();
    if (target == stringClass() && v->isValid() && v->canConvert<QString>())
        return Inspector::self()->createPrimitive(v->toString().toUtf8().constData());
    const int userType = v->userType();
    if (userType <= 0)
        return SharedPtr<Object>();
    const QByteArray name = target->className().toLatin1();
    const QMetaType valueType = metaTypeNamed(name);
    if (valueType.isValid() && valueType.id() == userType) {
        void *held = convertedCopy(userType, v->constData());
        return owning(target->wrap(held ? held : valueType.create(v->constData()), ObjectAttribute::Value()));
    }
    if (target == Inspector::self()->type(QStringLiteral("QObject")) && v->canConvert<QObject *>()) {
        QObject *qobject = v->value<QObject *>();
        return qobject ? wrapAndRegisterQObject(qobject) : target->createNull();
    }
    const QMetaType pointerType = metaTypeNamed(name + '*');
    if (pointerType.isValid() && pointerType.id() == userType) {
        void *pointer = *static_cast<void *const *>(v->constData());
        if (!pointer)
            return target->createNull();
        SharedPtr<Object> wrapped = target->wrap(pointer, ObjectAttribute::Pointer());
        // Invalidated together with the QObject it denotes.
        if (pointerType.flags() & QMetaType::PointerToQObject)
            registerQObject(static_cast<QObject *>(pointer), wrapped);
        return wrapped;
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> QVariantCastDelegate::castFrom(SharedPtr<Object> object, const Class *source)
{
    if (!object || !source || !m_variantClass)
        return object;
    if (source == stringClass()) {
        if (!object->data())
            return object;
        auto *v = new QVariant(QString::fromUtf8(static_cast<const char *>(object->data())));
        return owning(m_variantClass->wrap(v, ObjectAttribute::Value()));
    }
    const QByteArray name = source->className().toLatin1();
    if (object->objectAttribute().isPointer()) {
        if (QVariant *v = pointerToNewQVariant(object->data(), name))
            return owning(m_variantClass->wrap(v, ObjectAttribute::Pointer()));
        return object;
    }
    if (QVariant *v = valueToNewQVariant(object->data(), name))
        return owning(m_variantClass->wrap(v, ObjectAttribute::Value()));
    return object;
}

void initQUrlDelegates()
{
    new QUrlConversionDelegate;
}

} // namespace QtWrapper
} // namespace Wexel
