#include "qt4class.h"

#include "inspector.h"
#include "log.h"
#include "method.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qmlclassnames.h"
#include "qobjectwrapper.h"
#include "qtvaluetypes.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <cstring>

namespace Wexel {

namespace {
const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

const Class *named(const char *name)
{
    return Inspector::self()->type(QString::fromLatin1(name));
}

bool isClass(const Class *cls, int primitiveId)
{
    return cls && cls == primitive(primitiveId);
}

bool isClass(const Class *cls, const char *name)
{
    return cls && cls == named(name);
}

const char *const ListClasses[] = {"QList<int>", "QList<QString>", "QList<QColor>", "QList<QPoint>",
                                   "QList<QObject*>"};

template<typename T>
void deleteValue(void *value)
{
    delete static_cast<T *>(value);
}

// A list holder of the class's list type.
void *newList(int which)
{
    switch (which) {
    case 0: return new QList<int>;
    case 1: return new QList<QString>;
    case 2: return new QList<QColor>;
    case 3: return new QList<QPoint>;
    default: return new QList<QObject *>;
    }
}

void deleteList(int which, void *list)
{
    switch (which) {
    case 0: deleteValue<QList<int>>(list); break;
    case 1: deleteValue<QList<QString>>(list); break;
    case 2: deleteValue<QList<QColor>>(list); break;
    case 3: deleteValue<QList<QPoint>>(list); break;
    default: deleteValue<QList<QObject *>>(list); break;
    }
}

int listClassIndex(const Class *cls)
{
    for (int i = 0; i < 5; ++i) {
        if (isClass(cls, ListClasses[i]))
            return i;
    }
    return -1;
}

SharedPtr<Object> owned(const Class *cls, void *value)
{
    SharedPtr<Object> object = cls->wrap(value, ObjectAttribute::Value());
    if (object)
        object->setAutoDelete(true);
    return object;
}

bool inByteNames(const QByteArray &name)
{
    return name == "qint8" || name == "quint8" || name == "char" || name == "uchar" || name == "unsigned char"
        || name == "signed char";
}

bool inShortNames(const QByteArray &name)
{
    return name == "qint16" || name == "quint16" || name == "short" || name == "ushort" || name == "unsigned short";
}
}

namespace {
// Passes a value of a script primitive for a parameter that is declared
// otherwise. Qt reads the parameter's type from the address it gets, so a
// parameter wider or narrower than the value receives a converted copy of
// its own type instead of a read past the value.
void passAs(Qt4Class::InvokeArgument *slot, QMetaType own, const char *ownName, void *value)
{
    const QMetaType declared = QMetaType::fromName(slot->declaredType);
    if (!declared.isValid() || declared.sizeOf() == own.sizeOf()) {
        slot->argument = QGenericArgument(ownName, value);
        return;
    }
    if (!QMetaType::canConvert(own, declared)) {
        Log::warning("Unsupported argument type");
        return;
    }
    auto *record = new Qt4Class::MetaArgument{declared.create(), declared.id()};
    QMetaType::convert(own, value, declared, record->value);
    slot->value = record;
    slot->release = &Qt4Class::metaArgumentDeleter;
    slot->argument = QGenericArgument(slot->declaredType.constData(), record->value);
}
}

void Qt4Class::fillArgument(InvokeArgument *slot, SharedPtr<Object> argument, const QMetaMethod &method,
                            int i) const
{
    const QByteArray &declared = slot->declaredType;
    const char *name = declared.constData();
    void *own = argument->data();
    const Class *cls = argument->type();
    const auto pass = [slot](const char *typeName, void *data) { slot->argument = QGenericArgument(typeName, data); };

    const int parameterType = method.parameterType(i);
    if (parameterType != 0 && (QMetaType(parameterType).flags() & QMetaType::IsGadget)) {
        // The value is read as the gadget: only an object of its class may pass.
        const Class *gadget = Inspector::self()->type(QString::fromLatin1(QMetaType(parameterType).name()));
        if (gadget && argument->isA(gadget) && own)
            pass(name, own);
        return;
    }
    if (isClass(cls, Inspector::Double)) {
        if (declared == "float") {
            slot->value = new float(float(argument->toDouble()));
            slot->release = &Qt4Class::floatDeleter;
            pass("float", slot->value);
        } else if (declared == "double" || declared == "qreal") {
            pass(name, own);
        } else {
            passAs(slot, QMetaType::fromType<double>(), "double", own);
        }
        return;
    }
    if (isClass(cls, Inspector::Int64)) {
        if (declared == "qint64" || declared == "quint64" || declared == "qlonglong" || declared == "qulonglong")
            pass(name, own);
        else
            Log::warning("Unsupported argument type");
        return;
    }
    if (isClass(cls, Inspector::Int)) {
        if (declared == "qint32" || declared == "quint32" || guessEnumerator(QString::fromLatin1(declared)))
            pass(name, own);
        else
            passAs(slot, QMetaType::fromType<int>(), "int", own);
        return;
    }
    if (isClass(cls, Inspector::Short)) {
        if (inShortNames(declared))
            pass(name, own);
        else
            Log::warning("Unsupported argument type");
        return;
    }
    if (isClass(cls, Inspector::Char)) {
        if (inByteNames(declared) && own) {
            slot->byte = *static_cast<const char *>(own);
            pass(name, &slot->byte);
        } else {
            Log::warning("Unsupported argument type");
        }
        return;
    }
    if (isClass(cls, Inspector::Bool)) {
        passAs(slot, QMetaType::fromType<bool>(), "bool", own);
        return;
    }
    for (const QtWrapper::ValueType &type : QtWrapper::valueTypes()) {
        if (cls != QtWrapper::valueClass(type))
            continue;
        if (type.converted && own) {
            const QVariant value = type.toVariant(own);
            auto *record = new Qt4Class::MetaArgument{QMetaType(type.metaType).create(value.constData()), type.metaType};
            slot->value = record;
            slot->release = &Qt4Class::metaArgumentDeleter;
            pass(type.className, record->value);
        } else {
            pass(type.className, own);
        }
        return;
    }
    if (isClass(cls, "QObject") || isClass(cls, "QWidget") || isClass(cls, "QTreeWidgetItem")) {
        slot->pointer = own;
        pass(isClass(cls, "QObject") ? "QObject *" : isClass(cls, "QWidget") ? "QWidget *" : "QTreeWidgetItem *",
             &slot->pointer);
        return;
    }
    if (const int list = listClassIndex(cls); list >= 0) {
        pass(ListClasses[list], own);
        return;
    }
    if (qObjectType && cls && cls->isSubClassOf(qObjectType)) {
        slot->pointer = own;
        pass(name, &slot->pointer);
        return;
    }
    const QMetaType jsValue = QMetaType::fromName("QJSValue");
    if (declared == "QJSValue" && jsValue.isValid() && isClass(cls, "QJSValue") && own) {
        auto *record = new Qt4Class::MetaArgument{jsValue.create(own), jsValue.id()};
        slot->value = record;
        slot->release = &Qt4Class::metaArgumentDeleter;
        pass("QJSValue", record->value);
        return;
    }
    Log::warning("Unsupported argument type");
}

bool Qt4Class::invokeMetaMethod(SharedPtr<Object> object, const QMetaMethod &method, QGenericReturnArgument ret,
                                const InvokeArgument *args) const
{
    bool called = false;
    // A parameter without a prepared argument would make Qt read a slot
    // that holds nothing of its type: the call is not made at all.
    bool complete = object && object->data();
    for (int i = 0; complete && i < method.parameterCount() && i < MaxArguments; ++i)
        complete = args[i].argument.name() != nullptr;
    if (complete) {
        if (m_gadgetMetaType) {
            called = method.invokeOnGadget(object->data(), ret, args[0].argument, args[1].argument,
                                           args[2].argument, args[3].argument, args[4].argument, args[5].argument,
                                           args[6].argument, args[7].argument, args[8].argument, args[9].argument);
        } else {
            called = method.invoke(static_cast<QObject *>(object->data()), Qt::AutoConnection, ret,
                                   args[0].argument, args[1].argument, args[2].argument, args[3].argument,
                                   args[4].argument, args[5].argument, args[6].argument, args[7].argument,
                                   args[8].argument, args[9].argument);
        }
    }
    if (!called) {
        Inspector::self()->setError(QStringLiteral("Failed to call method %1::%2 via Qt Meta-Object System")
                                        .arg(className(), QString::fromLatin1(method.methodSignature())));
    }
    return called;
}

SharedPtr<Object> Qt4Class::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                   const Method *method) const
{
    if (!verifyMethodInvocation(self, method))
        return SharedPtr<Object>();
    const int local = index - superClassOffset(MethodOffset);
    if (local >= numMethodDecls())
        return Class::invoke(index, self, args, method);
    if (local < 0)
        return SharedPtr<Object>();
    QMetaMethod qtMethod;
    if (!getMetaMethod(getMethodDecl(index), self, &qtMethod))
        return SharedPtr<Object>();

    // Refused before any slot is filled: Qt reads as many arguments as the
    // method has parameters, whatever it was given.
    const int expected = qtMethod.parameterCount();
    if (args.size() > MaxArguments) {
        Inspector::self()->setError(QStringLiteral("Failed to call method %1::%2: at most %3 arguments can be passed")
                                        .arg(className(), QString::fromLatin1(qtMethod.methodSignature()))
                                        .arg(MaxArguments));
        return SharedPtr<Object>();
    }
    if (args.size() != expected) {
        Inspector::self()->setError(
            QStringLiteral("Failed to call method %1::%2: %3 arguments given, %4 expected")
                .arg(className(), QString::fromLatin1(qtMethod.methodSignature()))
                .arg(args.size())
                .arg(expected));
        return SharedPtr<Object>();
    }
    for (int i = 0; i < args.size(); ++i) {
        if (!args.at(i) || !args.at(i)->type()) {
            Inspector::self()->setError(QStringLiteral("Failed to call method %1::%2: argument %3 is an empty handle")
                                            .arg(className(), QString::fromLatin1(qtMethod.methodSignature()))
                                            .arg(i + 1));
            return SharedPtr<Object>();
        }
    }

    InvokeArgument prepared[MaxArguments];
    const QList<QByteArray> parameterTypes = qtMethod.parameterTypes();
    for (int i = 0; i < args.size(); ++i) {
        prepared[i].declaredType = parameterTypes.value(i);
        fillArgument(&prepared[i], args.at(i), qtMethod, i);
    }
    int j = 0;
    for (const Argument &parameter : method->signature()) {
        if (j >= args.size())
            break;
        InvokeArgument &slot = prepared[j++];
        if (!slot.argument.name())
            continue;
        const Class *scriptClass = parameter.type();
        if (isClass(scriptClass, Inspector::Int) && (slot.declaredType == "unsigned" || slot.declaredType == "uint"))
            slot.argument = QGenericArgument(slot.declaredType.constData(), slot.argument.data());
        else if (isClass(scriptClass, "QList<QVariant>") && slot.declaredType == "QVariantList")
            slot.argument = QGenericArgument("QVariantList", slot.argument.data());
    }
    return callAndConvert(self, qtMethod, method, prepared);
}

SharedPtr<Object> Qt4Class::callAndConvert(SharedPtr<Object> self, const QMetaMethod &qtMethod,
                                           const Method *method, const InvokeArgument *args) const
{
    Inspector *inspector = Inspector::self();
    const Class *ret = method->returnType().type();
    const QByteArray declared = qtMethod.typeName();
    const auto call = [&](const char *name, void *holder) {
        return invokeMetaMethod(self, qtMethod, QGenericReturnArgument(name, holder), args);
    };
    const auto unsupported = [ret]() {
        Log::warning("Unsupported return type %s", ret ? ret->className().toLocal8Bit().constData() : "");
        return SharedPtr<Object>();
    };
    const char *name = declared.constData();

    if (isClass(ret, Inspector::Void))
        return invokeMetaMethod(self, qtMethod, QGenericReturnArgument(), args) ? inspector->voidObject()
                                                                                 : SharedPtr<Object>();
    if (isClass(ret, Inspector::Double)) {
        if (declared == "float") {
            float value = 0;
            return call("float", &value) ? inspector->createPrimitive(double(value)) : unsupported();
        }
        if (declared == "double" || declared == "qreal") {
            double value = 0;
            return call(name, &value) ? inspector->createPrimitive(value) : unsupported();
        }
        return unsupported();
    }
    if (isClass(ret, Inspector::Int64)) {
        if (declared == "qint64" || declared == "qlonglong") {
            qint64 value = 0;
            return call(name, &value) ? inspector->createPrimitive(static_cast<long long>(value)) : unsupported();
        }
        if (declared == "quint64" || declared == "qulonglong") {
            quint64 value = 0;
            return call(name, &value) ? inspector->createPrimitive(static_cast<long long>(value)) : unsupported();
        }
        return unsupported();
    }
    if (isClass(ret, Inspector::Int)) {
        if (declared == "quint32" || declared == "uint") {
            unsigned value = 0;
            return call(name, &value) ? inspector->createPrimitive(int(value)) : unsupported();
        }
        int value = 0;
        const bool named = declared == "qint32" || guessEnumerator(QString::fromLatin1(declared));
        return call(named ? name : "int", &value) ? inspector->createPrimitive(value) : unsupported();
    }
    if (isClass(ret, Inspector::Short)) {
        if (!inShortNames(declared))
            return unsupported();
        if (declared.startsWith('u') || declared == "quint16") {
            unsigned short value = 0;
            return call(name, &value) ? wrapShort(short(value)) : unsupported();
        }
        short value = 0;
        return call(name, &value) ? wrapShort(value) : unsupported();
    }
    if (isClass(ret, Inspector::Char)) {
        if (!inByteNames(declared))
            return unsupported();
        char value = 0;
        return call(name, &value) ? wrapChar(value) : unsupported();
    }
    if (isClass(ret, "QList<QVariant>")) {
        auto *value = new QVariantList;
        if (call(name, value))
            return owned(ret, value);
        delete value;
        return unsupported();
    }
    if (isClass(ret, Inspector::Bool)) {
        bool value = false;
        return call("bool", &value) ? inspector->createPrimitive(value) : unsupported();
    }
    for (const QtWrapper::ValueType &type : QtWrapper::valueTypes()) {
        if (ret != QtWrapper::valueClass(type))
            continue;
        if (type.converted) {
            const QMetaType meta(type.metaType);
            void *native = meta.create();
            const bool called = call(type.className, native);
            void *value = called ? type.fromVariant(QVariant(meta, native)) : nullptr;
            meta.destroy(native);
            return value ? owned(ret, value) : unsupported();
        }
        void *value = type.create();
        if (call(type.className, value))
            return owned(ret, value);
        type.destroy(value);
        return unsupported();
    }
    if (isClass(ret, "QObject") || isClass(ret, "QWidget")) {
        QObject *value = nullptr;
        const bool widget = isClass(ret, "QWidget");
        if (widget) {
            QWidget *w = nullptr;
            if (!call("QWidget*", &w))
                return unsupported();
            value = w;
        } else if (!call("QObject*", &value)) {
            return unsupported();
        }
        if (!value)
            return ret->createNull();
        SharedPtr<Object> wrapper = ret->wrap(value, ObjectAttribute::Pointer());
        QtWrapper::registerQObject(value, wrapper);
        return wrapper;
    }
    if (const int list = listClassIndex(ret); list >= 0) {
        void *value = newList(list);
        if (call(ListClasses[list], value))
            return owned(ret, value);
        deleteList(list, value);
        return unsupported();
    }
    if (qObjectType && ret && ret->isSubClassOf(qObjectType)) {
        QObject *value = nullptr;
        if (!call(name, &value))
            return unsupported();
        return value ? QtWrapper::wrapAndRegisterQObject(value) : ret->createNull();
    }
    QMetaType made;
    if (declared == "QJSValue" && QMetaType::fromName("QJSValue").isValid())
        made = QMetaType::fromName("QJSValue");
    else if (qtMethod.returnType() != 0 && (QMetaType(qtMethod.returnType()).flags() & QMetaType::IsGadget))
        made = QMetaType(qtMethod.returnType());
    if (made.isValid() && ret) {
        void *value = made.create();
        if (!value)
            return SharedPtr<Object>();
        if (call(name, value))
            return owned(ret, value);
        made.destroy(value);
        return SharedPtr<Object>();
    }
    return unsupported();
}

bool Qt4Class::propertyVariant(const QMetaProperty &meta, SharedPtr<Object> value, const Property *property,
                               QVariant *out) const
{
    const Class *given = value->type();
    void *data = value->data();
    if (isClass(given, Inspector::Short) && data) {
        if (meta.userType() == QMetaType::UShort)
            *out = QVariant::fromValue(static_cast<unsigned short>(*static_cast<qint16 *>(data)));
        else
            *out = QVariant::fromValue(static_cast<short>(*static_cast<qint16 *>(data)));
        return true;
    }
    if (isClass(given, Inspector::Int64) || isClass(given, Inspector::Long)) {
        *out = QVariant::fromValue(qint64(value->toInt64()));
        return true;
    }
    if (isClass(given, Inspector::Char) && data) {
        if (value->objectAttribute().isPointer()) {
            const QString text = QString::fromUtf8(static_cast<const char *>(data));
            if (meta.userType() == QMetaType::QChar)
                *out = QVariant::fromValue(text.isEmpty() ? QChar() : text.at(0));
            else
                *out = QVariant(text);
        } else if (meta.userType() == QMetaType::UChar) {
            *out = QVariant::fromValue(static_cast<unsigned char>(*static_cast<const char *>(data)));
        } else {
            *out = QVariant::fromValue(*static_cast<const char *>(data));
        }
        return true;
    }
    const Class *wanted = property ? property->type().type() : nullptr;
    if (isClass(wanted, Inspector::Int)) {
        *out = QVariant(value->toInteger());
        return true;
    }
    if (isClass(wanted, Inspector::Bool)) {
        *out = QVariant(value->toBoolean());
        return true;
    }
    if (isClass(wanted, Inspector::Double)) {
        *out = QVariant(value->toDouble());
        return true;
    }
    for (const QtWrapper::ValueType &type : QtWrapper::valueTypes()) {
        if (!wanted || wanted != QtWrapper::valueClass(type))
            continue;
        // The value is read as the type: only an object of its class may pass.
        if (!data || !value->isA(wanted))
            return false;
        *out = type.toVariant(data);
        return true;
    }
    return false;
}

bool Qt4Class::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                           const Property *property) const
{
    const int local = index - superClassOffset(PropertyOffset);
    if (local < 0 || !object || object->isNull())
        return false;
    if (local >= numPropertyDecls()) {
        const PropertyDeclaration *declaration = property ? property->declaration() : nullptr;
        if (!declaration)
            return false;
        if (const auto write = declaration->writeFunction())
            return write(object, value);
        if (const Method *write = declaration->writeMethod())
            return bool(write->invoke(object, ObjectList{value}));
        return false;
    }
    const PropertyDecl &decl = getPropertyDecl(index);
    QMetaProperty meta;
    if (!getMetaProperty(decl, object, &meta))
        return false;
    QVariant variant;
    if (!value || !value->type() || !propertyVariant(meta, value, property, &variant)) {
        // Nothing is written: an invalid variant would reset the property.
        Log::warning("Qt4Class::setProperty: Unsupported property %s %s::%s", decl.typeName.constData(),
                     m_className.constData(), decl.name.constData());
        return false;
    }
    if (m_gadgetMetaType)
        return meta.writeOnGadget(object->data(), variant);
    return meta.write(static_cast<QObject *>(object->data()), variant);
}

SharedPtr<Object> Qt4Class::getProperty(int index, SharedPtr<Object> object, const Property *property) const
{
    const int local = index - superClassOffset(PropertyOffset);
    if (local < 0 || !object || object->isNull())
        return SharedPtr<Object>();
    if (local >= numPropertyDecls()) {
        const PropertyDeclaration *declaration = property ? property->declaration() : nullptr;
        if (!declaration)
            return SharedPtr<Object>();
        if (const auto read = declaration->readFunction())
            return read(object);
        if (const Method *read = declaration->readMethod())
            return read->invoke(object, ObjectList());
        return SharedPtr<Object>();
    }
    const PropertyDecl &decl = getPropertyDecl(index);
    QMetaProperty meta;
    if (!getMetaProperty(decl, object, &meta))
        return SharedPtr<Object>();
    const QVariant value = m_gadgetMetaType ? meta.readOnGadget(object->data())
                                            : meta.read(static_cast<QObject *>(object->data()));
    if (value.userType() == 0)
        return SharedPtr<Object>();
    return readDeclaredProperty(decl, value, object, property);
}

SharedPtr<Object> Qt4Class::readDeclaredProperty(const PropertyDecl &decl, const QVariant &value,
                                                 SharedPtr<Object> object, const Property *property) const
{
    Inspector *inspector = Inspector::self();
    const Class *declaredClass = property ? property->type().type() : nullptr;
    switch (decl.metaType) {
    case QMetaType::Bool: return inspector->createPrimitive(value.toBool());
    case QMetaType::Int: return inspector->createPrimitive(value.toInt());
    case QMetaType::UInt: return inspector->createPrimitive(int(value.toUInt()));
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong: return inspector->createPrimitive(static_cast<long long>(value.toLongLong()));
    case QMetaType::Long: return inspector->createPrimitive(long(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return inspector->createPrimitive(value.toDouble());
    case QMetaType::QChar: return inspector->createPrimitive(QString(value.toChar()));
    case QMetaType::Short:
    case QMetaType::UShort: return wrapShort(qvariant_cast<short>(value));
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: return wrapChar(qvariant_cast<char>(value));
    case QMetaType::QObjectStar: {
        QObject *pointer = qvariant_cast<QObject *>(value);
        if (pointer)
            return QtWrapper::wrapQObject(pointer);
        return declaredClass ? declaredClass->createNull() : SharedPtr<Object>();
    }
    default:
        break;
    }
    if (const QtWrapper::ValueType *type = QtWrapper::valueTypeOfMetaType(decl.metaType)) {
        if (const Class *cls = QtWrapper::valueClass(*type))
            return owned(cls, type->fromVariant(value));
        Log::warning("%s: Could not read property %s %s", m_className.constData(), decl.typeName.constData(),
                     decl.name.constData());
        return SharedPtr<Object>();
    }
    if (decl.registeredEnum)
        return inspector->createPrimitive(qvariant_cast<int>(value));
    const QMetaType held = value.metaType();
    if (held.id() != 0 && (held.flags() & QMetaType::IsGadget) && declaredClass) {
        void *copy = held.create(value.constData());
        return copy ? owned(declaredClass, copy) : declaredClass->createNull();
    }
    unsigned attribute = 0;
    const Class *guessed = guessType(QByteArray(value.typeName()), &attribute, false);
    if (attribute == ObjectAttribute::PointerFlag
        && ((guessed && qObjectType && guessed->isSubClassOf(qObjectType))
            || QtWrapper::isCustomQmlTypeName(decl.typeName))) {
        QObject *pointer = qvariant_cast<QObject *>(value);
        if (pointer)
            return QtWrapper::wrapQObject(pointer);
        return declaredClass ? declaredClass->createNull() : SharedPtr<Object>();
    }
    static const Class *listRefClass = nullptr;
    if (!listRefClass)
        listRefClass = named("QQmlListReference");
    if (listRefClass && decl.typeName.startsWith("QQmlListProperty<"))
        return listRefClass->construct(ObjectList{object, inspector->createPrimitive(QString::fromUtf8(decl.name))});
    static const Class *variantClass = nullptr;
    if (!variantClass)
        variantClass = named("QVariant");
    if (decl.typeName == "QJSValue" && guessed && variantClass) {
        const SharedPtr<Object> held = owned(variantClass, new QVariant(value));
        return variantClass->convertTo(held, guessed, false);
    }
    Log::warning("%s: Could not read property %s %s", m_className.constData(), decl.typeName.constData(),
                 decl.name.constData());
    return SharedPtr<Object>();
}

} // namespace Wexel
