#include "qt4class.h"

#include "argument.h"
#include "bindingclass.h"
#include "classregistrar.h"
#include "inspector.h"
#include "log.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "qmlclassnames.h"
#include "signature.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QObject>

#include <cstring>

namespace Wexel {

const Class *Qt4Class::qObjectType = nullptr;

namespace {
const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

// "QML.Extended" naming the class itself, while the pointer type resolves
// to another meta-object: the extension must not stand for its base.
bool isAmbiguousQmlExtension(const QMetaObject *candidate)
{
    const int info = candidate->indexOfClassInfo("QML.Extended");
    if (info < 0 || std::strcmp(candidate->classInfo(info).value(), candidate->className()) != 0)
        return false;
    const QMetaObject *pointed = QMetaType::fromName(QByteArray(candidate->className()) + '*').metaObject();
    return pointed && pointed != candidate;
}

struct WordScan
{
    QByteArray word;
    QByteArray typeWord;
    bool isLong = false;
    bool isUnsigned = false;

    void endWord()
    {
        if (word == "long")
            isLong = true;
        else if (word == "unsigned" || word == "uint")
            isUnsigned = true;
        else if (!word.isEmpty() && word != "const")
            typeWord = word;
        word.clear();
    }
};
}

Qt4Class::Qt4Class(const QMetaObject *metaObject)
    : Class(metaObject->className(), Inspector::self()->globalNamespace(), true),
      m_className(metaObject->className())
{
    if (!qObjectType)
        qObjectType = Inspector::self()->type(QStringLiteral("QObject"));

    const Class *superClass = nullptr;
    for (const QMetaObject *candidate = metaObject->superClass(); candidate; candidate = candidate->superClass()) {
        if (m_className == candidate->className()) {
            Log::info("%s: Skipping Qt superclass with identical name", m_className.constData());
            continue;
        }
        if (isAmbiguousQmlExtension(candidate)) {
            Log::info("%s: Skipping ambiguous Qt superclass %s of QML extension", m_className.constData(),
                      candidate->className());
            continue;
        }
        superClass = QtClass::wrapClass(candidate);
        break;
    }
    setSuperClass(superClass);
    setNumConstructors(0);
    setNumEvents(0);

    if (!metaObject->inherits(&QObject::staticMetaObject)) {
        m_gadgetMetaType = QMetaType::fromName(m_className).id();
        if (m_gadgetMetaType == 0) {
            Log::warning("%s: Type has a QMetaObject but is not based on QObject and not known to QMetaType. "
                         "Missing qRegisterMetaType() call for Q_GADGET?",
                         m_className.constData());
            initEnums(metaObject);
            setNumMethods(0);
            setNumProperties(0);
            return;
        }
    }
    initEnums(metaObject);
    initProperties(metaObject);
    initMethods(metaObject);
}

Qt4Class::~Qt4Class() = default;

Qt4Class::InvokeArgument::~InvokeArgument()
{
    if (release && value)
        release(value);
}

void Qt4Class::floatDeleter(void *value)
{
    delete static_cast<float *>(value);
}

void Qt4Class::metaArgumentDeleter(void *record)
{
    auto *argument = static_cast<MetaArgument *>(record);
    QMetaType(argument->metaType).destroy(argument->value);
    delete argument;
}

bool Qt4Class::derivesFromQObject() const
{
    return qObjectType && isSubClassOf(qObjectType);
}

void Qt4Class::initEnums(const QMetaObject *metaObject)
{
    for (int i = metaObject->enumeratorOffset(); i < metaObject->enumeratorCount(); ++i) {
        const QMetaEnum e = metaObject->enumerator(i);
        EnumDecl decl;
        decl.index = i;
        decl.name = e.name();
        for (int k = 0; k < e.keyCount(); ++k)
            decl.items.push_back(Enum::Item{e.key(k), e.value(k)});
        decl.items.push_back(Enum::Item{nullptr, 0});
        m_enums.push_back(std::move(decl));
    }
    setNumEnums(int(m_enums.size()));
}

void Qt4Class::initProperties(const QMetaObject *metaObject)
{
    for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i) {
        const QMetaProperty p = metaObject->property(i);
        if (!p.isReadable())
            continue;
        PropertyDecl decl;
        decl.index = i;
        decl.name = p.name();
        decl.metaType = p.userType();
        decl.typeName = p.typeName();
        decl.registeredEnum = p.isEnumType() && decl.metaType > 0xffff;
        decl.writable = p.isWritable();
        wrapMetaObjectForMetaType(decl.metaType);
        unsigned flags = 0;
        unsigned attribute = 0;
        const Class *cls = nullptr;
        if (resolvePropertyType(decl, &flags, &cls, &attribute))
            m_properties.push_back(std::move(decl));
    }
    setNumProperties(int(m_properties.size()));
}

void Qt4Class::initMethods(const QMetaObject *metaObject)
{
    for (int i = metaObject->methodOffset(); i < metaObject->methodCount(); ++i) {
        const QMetaMethod m = metaObject->method(i);
        if (m.access() != QMetaMethod::Public || m.methodType() == QMetaMethod::Constructor)
            continue;
        wrapMetaObjectForMetaType(m.returnType());
        unsigned attribute = 0;
        if (!guessType(m.typeName(), &attribute, true))
            continue;
        MethodDecl decl;
        decl.index = i;
        decl.name = m.name();
        decl.returnType = m.typeName();
        decl.parameterTypes = m.parameterTypes();
        bool skip = false;
        for (const QByteArray &type : decl.parameterTypes) {
            if (type == "QQmlV4Function*") {
                skip = true;
                break;
            }
            wrapMetaObjectForMetaType(QMetaType::fromName(type).id());
        }
        if (!skip)
            m_methods.push_back(std::move(decl));
    }
    setNumMethods(int(m_methods.size()));
}

const Qt4Class::PropertyDecl &Qt4Class::getPropertyDecl(int index) const
{
    return m_properties.at(size_t(index - superClassOffset(PropertyOffset)));
}

const Qt4Class::MethodDecl &Qt4Class::getMethodDecl(int index) const
{
    return m_methods.at(size_t(index - superClassOffset(MethodOffset)));
}

const Qt4Class::EnumDecl &Qt4Class::getEnumDecl(int index) const
{
    return m_enums.at(size_t(index - superClassOffset(EnumOffset)));
}

Constructor *Qt4Class::createConstructor(int) const
{
    return nullptr;
}

Method *Qt4Class::createMethod(int index) const
{
    const int local = index - superClassOffset(MethodOffset);
    if (local < 0 || local >= numMethodDecls())
        return nullptr;
    const MethodDecl &decl = m_methods.at(size_t(local));
    Signature signature;
    for (const QByteArray &type : decl.parameterTypes) {
        unsigned attribute = 0;
        const Class *cls = guessType(type, &attribute, false);
        signature.append(Argument(cls ? cls : primitive(Inspector::Undefined), nullptr, attribute, 0));
    }
    unsigned attribute = 0;
    const Class *ret = guessType(decl.returnType, &attribute, true);
    return new Method(this, Argument(ret ? ret : primitive(Inspector::Undefined), nullptr, attribute, 0),
                      QString::fromLatin1(decl.name), signature, false, index);
}

Property *Qt4Class::createProperty(int index) const
{
    const int local = index - superClassOffset(PropertyOffset);
    if (local < 0 || local >= numPropertyDecls())
        return nullptr;
    const PropertyDecl &decl = m_properties.at(size_t(local));
    unsigned flags = 0;
    unsigned attribute = 0;
    const Class *cls = nullptr;
    if (!resolvePropertyType(decl, &flags, &cls, &attribute)) {
        Log::warning("%s: Unsupported property %s, variant type %d", m_className.constData(), decl.name.constData(),
                     decl.metaType);
        cls = nullptr;
    }
    if (!cls)
        cls = primitive(Inspector::Undefined);
    return new Property(this, Argument(cls, nullptr, attribute, 0), QString::fromUtf8(decl.name), flags, index);
}

Enum *Qt4Class::createEnum(int index) const
{
    const int local = index - superClassOffset(EnumOffset);
    if (local < 0 || local >= int(m_enums.size()))
        return nullptr;
    const EnumDecl &decl = m_enums.at(size_t(local));
    return new Enum(this, QString::fromLatin1(decl.name), decl.items.data(), index);
}

const Class *Qt4Class::guessType(const QByteArray &typeName, unsigned *attribute, bool voidRule) const
{
    *attribute = 0;
    if (voidRule && (typeName.isEmpty() || typeName.at(0) == '\0'))
        return primitive(Inspector::Void);
    WordScan scan;
    bool pointer = false;
    int depth = 0;
    for (const char c : typeName) {
        if (depth > 0) {
            scan.word.append(c);
            if (c == '<')
                ++depth;
            else if (c == '>')
                --depth;
            continue;
        }
        switch (c) {
        case ' ':
        case '&':
            scan.endWord();
            break;
        case '*':
            pointer = true;
            scan.endWord();
            break;
        case '<':
            depth = 1;
            scan.word.append(c);
            break;
        case '>':
            Log::warning("%s: Mismatched '>' detected in type name %s", m_className.constData(),
                         typeName.constData());
            break;
        default:
            scan.word.append(c);
        }
    }
    scan.endWord();
    if (pointer)
        *attribute = ObjectAttribute::PointerFlag;
    if (scan.typeWord.isEmpty() && (scan.isLong || scan.isUnsigned))
        return primitive(Inspector::Int);
    const QByteArray &word = scan.typeWord;
    if (word == "char" || word == "qint8" || word == "uchar" || word == "quint8")
        return primitive(Inspector::Char);
    if (word == "qint16" || word == "quint16" || word == "ushort")
        return primitive(Inspector::Short);
    if (word == "qint32" || word == "quint32")
        return primitive(Inspector::Int);
    if (word == "qint64" || word == "quint64" || word == "qlonglong" || word == "qulonglong")
        return primitive(Inspector::Int64);
    if (word == "qreal" || word == "float")
        return primitive(Inspector::Double);
    if (word == "QVariantList")
        return Inspector::self()->type(QStringLiteral("QList<QVariant>"));
    const QString text = QString::fromLatin1(word);
    if (const Class *cls = Inspector::self()->type(text))
        return cls;
    return guessEnumerator(text) ? primitive(Inspector::Int) : nullptr;
}

const Enum *Qt4Class::guessEnumerator(const QString &name) const
{
    if (const Enum *own = enumerator(name))
        return own;
    const int separator = name.mid(1).lastIndexOf(QLatin1String("::"));
    Inspector *inspector = Inspector::self();
    if (separator < 0) {
        const Class *global = inspector->globalClass();
        return global ? global->enumerator(name) : nullptr;
    }
    const QString scope = name.left(separator + 1);
    const QString enumName = name.mid(separator + 3);
    const Class *scopeClass = inspector->type(scope);
    if (!scopeClass)
        return nullptr;
    QStringList candidates{enumName};
    if (enumName.endsWith(QLatin1Char('s')))
        candidates.append(enumName.chopped(1));
    if (enumName.endsWith(QLatin1String("ies")))
        candidates.append(enumName.chopped(3) + QLatin1Char('y'));
    candidates.append(enumName + QLatin1String("Flag"));
    for (const QString &candidate : candidates) {
        if (const Enum *e = scopeClass->enumerator(candidate))
            return e;
    }
    return nullptr;
}

bool Qt4Class::resolvePropertyType(const PropertyDecl &decl, unsigned *flags, const Class **cls,
                                   unsigned *attribute) const
{
    *flags = Property::Readable | (decl.writable ? Property::Writable : 0u);
    *cls = nullptr;
    *attribute = 0;
    Inspector *inspector = Inspector::self();
    const auto named = [inspector](const char *name) { return inspector->type(QString::fromLatin1(name)); };
    switch (decl.metaType) {
    case QMetaType::Bool: *cls = primitive(Inspector::Bool); return true;
    case QMetaType::Int:
    case QMetaType::UInt: *cls = primitive(Inspector::Int); return true;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong: *cls = primitive(Inspector::Int64); return true;
    case QMetaType::Double:
    case QMetaType::Float: *cls = primitive(Inspector::Double); return true;
    case QMetaType::QChar:
        *cls = primitive(Inspector::Char);
        *attribute = ObjectAttribute::PointerFlag;
        return true;
    case QMetaType::Long: *cls = primitive(Inspector::Long); return true;
    case QMetaType::Short:
    case QMetaType::UShort: *cls = primitive(Inspector::Short); return true;
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: *cls = primitive(Inspector::Char); return true;
    case QMetaType::QObjectStar:
        *cls = qObjectType;
        *attribute = ObjectAttribute::PointerFlag;
        return true;
    case QMetaType::QVariantMap: *cls = named("QVariantMap"); return true;
    case QMetaType::QVariantList: *cls = named("QList<QVariant>"); return true;
    case QMetaType::QString: case QMetaType::QStringList: case QMetaType::QByteArray:
    case QMetaType::QBitArray: case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
    case QMetaType::QUrl: case QMetaType::QRect: case QMetaType::QRectF: case QMetaType::QSize:
    case QMetaType::QSizeF: case QMetaType::QPoint: case QMetaType::QPointF: case QMetaType::QEasingCurve:
    case QMetaType::QVariant: case QMetaType::QModelIndex: case QMetaType::QRegularExpression:
    case QMetaType::QPersistentModelIndex:
    case QMetaType::QFont: case QMetaType::QPixmap: case QMetaType::QBrush: case QMetaType::QColor:
    case QMetaType::QPalette: case QMetaType::QIcon: case QMetaType::QImage: case QMetaType::QPolygon:
    case QMetaType::QRegion: case QMetaType::QBitmap: case QMetaType::QCursor: case QMetaType::QKeySequence:
    case QMetaType::QPen: case QMetaType::QMatrix4x4: case QMetaType::QVector2D: case QMetaType::QVector3D:
    case QMetaType::QVector4D: case QMetaType::QQuaternion: case QMetaType::QSizePolicy:
        *cls = named(QMetaType(decl.metaType).name());
        return true;
    default:
        break;
    }
    if (decl.registeredEnum) {
        *cls = primitive(Inspector::Int);
        return true;
    }
    unsigned guessed = 0;
    const Class *type = guessType(decl.typeName, &guessed, false);
    if (type && qObjectType && type->isSubClassOf(qObjectType) && guessed == ObjectAttribute::PointerFlag) {
        *cls = type;
        *attribute = guessed;
        return true;
    }
    if (const QMetaObject *metaObject = QMetaType(decl.metaType).metaObject()) {
        *cls = QtClass::wrapClass(metaObject);
        *attribute = guessed;
        return true;
    }
    if (QtWrapper::isCustomQmlTypeName(decl.typeName) && guessed == ObjectAttribute::PointerFlag) {
        *cls = qObjectType;
        *attribute = guessed;
        return true;
    }
    static const Class *listReference = nullptr;
    if (!listReference)
        listReference = named("QQmlListReference");
    if (listReference && decl.typeName.startsWith("QQmlListProperty<")) {
        *cls = listReference;
        return true;
    }
    static const Class *jsValue = nullptr;
    if (!jsValue)
        jsValue = named("QJSValue");
    if (jsValue && decl.typeName == "QJSValue") {
        *cls = jsValue;
        return true;
    }
    return false;
}

const QMetaObject *Qt4Class::getMetaObject(SharedPtr<Object> object) const
{
    if (m_gadgetMetaType)
        return QMetaType(m_gadgetMetaType).metaObject();
    if (object && derivesFromQObject() && object->data())
        return static_cast<QObject *>(object->data())->metaObject();
    return nullptr;
}

namespace {
// The meta-object a declaration is looked up in, or null after the warning;
// kind is "property" or "method".
const QMetaObject *declaringMetaObject(const Qt4Class *cls, SharedPtr<Object> object, const char *kind,
                                       const QByteArray &name)
{
    if (!object || object->isNull())
        return nullptr;
    const QMetaObject *metaObject = cls->getMetaObject(object);
    if (!metaObject)
        Log::warning("%s: Cannot access %s %s, missing QMetaObject", cls->qtClassName().constData(), kind,
                     name.constData());
    return metaObject;
}

// False after the warning when the member found is not the one declared;
// kind is "Property" or "Method".
bool sameName(const Qt4Class *cls, const char *kind, const QByteArray &found, const QByteArray &declared)
{
    if (found == declared)
        return true;
    Log::warning("%s: %s name '%s' does not match expected name '%s'.", cls->qtClassName().constData(), kind,
                 found.constData(), declared.constData());
    return false;
}
}

bool Qt4Class::getMetaProperty(const PropertyDecl &decl, SharedPtr<Object> object, QMetaProperty *out) const
{
    const QMetaObject *metaObject = declaringMetaObject(this, object, "property", decl.name);
    if (!metaObject)
        return false;
    *out = metaObject->property(decl.index);
    return sameName(this, "Property", out->name(), decl.name);
}

bool Qt4Class::getMetaMethod(const MethodDecl &decl, SharedPtr<Object> object, QMetaMethod *out) const
{
    const QMetaObject *metaObject = declaringMetaObject(this, object, "method", decl.name);
    if (!metaObject)
        return false;
    *out = metaObject->method(decl.index);
    if (!sameName(this, "Method", out->name(), decl.name))
        return false;
    if (decl.returnType != out->typeName()) {
        Log::warning("%s: Return type '%s' of method '%s' does not match expected type '%s'.",
                     m_className.constData(), out->typeName(), decl.name.constData(), decl.returnType.constData());
        return false;
    }
    return true;
}

bool Qt4Class::canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    if (BindingClass::withBase(this, target)) {
        if (converter)
            *converter = nullptr;
        return true;
    }
    return Class::canConvertTo(target, fromPointer, toPointer, converter);
}

SharedPtr<Object> Qt4Class::convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (const BindingClass *binding = BindingClass::withBase(this, target))
        return binding->asBase(object, target);
    return Class::convertTo(object, target, toPointer);
}

void Qt4Class::deleteObjectData(void *data, const ObjectAttribute &attribute) const
{
    if (data && m_gadgetMetaType) {
        QMetaType(m_gadgetMetaType).destroy(data);
        return;
    }
    Class::deleteObjectData(data, attribute);
}

SharedPtr<Object> wrapChar(char value)
{
    static const Class *cls = Inspector::self()->type(Inspector::Char);
    SharedPtr<Object> object = cls->wrap(new char(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

SharedPtr<Object> wrapShort(short value)
{
    static const Class *cls = Inspector::self()->type(Inspector::Short);
    SharedPtr<Object> object = cls->wrap(new qint16(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

void wrapMetaObjectForMetaType(int metaType)
{
    if (metaType < QMetaType::User)
        return;
    if (const QMetaObject *metaObject = QMetaType(metaType).metaObject())
        QtClass::wrapClass(metaObject);
}

namespace QtClass {

const Class *wrapClass(const QMetaObject *metaObject)
{
    if (!metaObject)
        return nullptr;
    Inspector *inspector = Inspector::self();
    const Class *existing = inspector->globalNamespace()->getClass(QString::fromLatin1(metaObject->className()));
    if (existing && existing != inspector->type(Inspector::Undefined))
        return existing;
    ClassRegistrar scope;
    return new Qt4Class(metaObject);
}

void wrapExistingMetaTypes()
{
    for (int id = QMetaType::User; QMetaType::isRegistered(id); ++id) {
        if (const QMetaObject *metaObject = QMetaType(id).metaObject())
            wrapClass(metaObject);
    }
}

} // namespace QtClass

} // namespace Wexel
