#include "primitive.h"

#include "constructor.h"
#include "inspector.h"
#include "primitiverules.h"

#include <QDataStream>
#include <QStringList>

#include <cstring>
#include <type_traits>

namespace Wexel {

namespace {
constexpr int CharId = Inspector::Char;

enum Holding { SingleChar, String, StringArray };

Holding holdingOf(const ObjectAttribute &attribute)
{
    if (attribute.isPointer() && attribute.isArray())
        return StringArray;
    if (attribute.isPointer() || attribute.isArray())
        return String;
    return SingleChar;
}

char *copyString(const char *text)
{
    const size_t n = std::strlen(text);
    char *copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}
}

// Objects

template<typename T, int Id>
void WexelObject_value<T, Id>::streamObject(QDataStream &stream)
{
    if constexpr (Id == CharId) {
        const char *text = static_cast<const char *>(data());
        switch (holdingOf(objectAttribute())) {
        case SingleChar:
            stream << qint8(text ? *text : 0);
            break;
        case String:
            stream << text;
            break;
        case StringArray: {
            const char *const *strings = static_cast<const char *const *>(data());
            for (int i = 0; i < objectAttribute().count(); ++i)
                stream << (strings ? strings[i] : nullptr);
            break;
        }
        }
    } else {
        const T *values = value();
        for (int i = 0; i < elements(); ++i) {
            const T v = values ? values[i] : T();
            if constexpr (std::is_same_v<T, bool>)
                stream << qint8(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, double>)
                stream << v;
            else if constexpr (Id == Inspector::Int64)
                stream << qint64(v);
            else
                // short, int and long all travel as 32 bits.
                stream << qint32(v);
        }
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::objectFromStream(QDataStream &stream)
{
    if constexpr (Id == CharId) {
        const Holding holding = holdingOf(objectAttribute());
        if (holding == SingleChar) {
            qint8 byte = 0;
            stream >> byte;
            if (char *c = static_cast<char *>(data()))
                *c = char(byte);
            return;
        }
        void *fresh = nullptr;
        if (holding == String) {
            char *text = nullptr;
            stream >> text;
            fresh = text;
        } else {
            const int n = qMax(0, objectAttribute().count());
            char **strings = new char *[size_t(n)]();
            for (int i = 0; i < n; ++i)
                stream >> strings[i];
            fresh = strings;
        }
        // The old storage goes when the object owns it; the new storage is
        // the object's own either way, so that it cannot leak.
        put(fresh);
        setAutoDelete(true);
    } else {
        T *values = value();
        if (!values)
            return;
        for (int i = 0; i < elements(); ++i) {
            if constexpr (std::is_same_v<T, bool>) {
                qint8 byte = 0;
                stream >> byte;
                values[i] = byte != 0;
            } else if constexpr (std::is_same_v<T, double>) {
                stream >> values[i];
            } else if constexpr (Id == Inspector::Int64) {
                qint64 v = 0;
                stream >> v;
                values[i] = v;
            } else {
                qint32 v = 0;
                stream >> v;
                values[i] = T(v);
            }
        }
    }
}

namespace {
using namespace PrimitiveRules;

// An integer stored the way the class keeps it: low bits for the narrow
// ones, not-zero for bool.
template<typename T, int Id>
T fromInteger64(qint64 v)
{
    if constexpr (Id == Inspector::Short)
        return low16(v);
    else if constexpr (Id == Inspector::Int)
        return low32(v);
    else if constexpr (Id == Inspector::Bool)
        return v != 0;
    else if constexpr (Id == Inspector::Double)
        return double(v);
    else if constexpr (Id == CharId)
        return low8(v);
    else
        return v;
}

template<typename T, int Id>
T fromDoubleValue(double v)
{
    if constexpr (Id == Inspector::Short)
        return low16(saturate32(v));
    else if constexpr (Id == Inspector::Int)
        return saturate32(v);
    else if constexpr (Id == Inspector::Bool)
        return v != 0.0; // NaN is not 0
    else if constexpr (Id == Inspector::Double)
        return v;
    else if constexpr (Id == CharId)
        return low8(qint64(saturateUnsigned32(v)));
    else
        return saturate64(v);
}

template<typename T>
QString valueText(T v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, double>)
        return doubleText(v);
    else
        return QString::number(qint64(v));
}

// "[ a, b ]" for more than one element, else the first alone.
template<typename T, typename F>
QString elementsText(const T *values, int count, F text)
{
    if (count <= 1)
        return text(values[0]);
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << text(values[i]);
    return QStringLiteral("[ ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" ]");
}

QStringList stringArray(const void *data, int count)
{
    QStringList list;
    const char *const *strings = static_cast<const char *const *>(data);
    for (int i = 0; i < count; ++i)
        list << QString::fromUtf8(strings[i]);
    return list;
}

template<typename X>
SharedPtr<Object> ownedValue(const Class *target, X value)
{
    SharedPtr<Object> object = target->wrap(new X(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

// A new object of a value class holding v (an integer or a double).
template<typename V>
SharedPtr<Object> convertedValue(const Class *target, bool toPointer, V v)
{
    auto text = [&] { return std::is_same_v<V, double> ? doubleText(double(v)) : QString::number(qint64(v)); };
    switch (target->classId()) {
    case Inspector::Short:
        return ownedValue<qint16>(target, std::is_same_v<V, double> ? low16(saturate32(double(v))) : low16(qint64(v)));
    case Inspector::Int:
        return ownedValue<qint32>(target, std::is_same_v<V, double> ? saturate32(double(v)) : low32(qint64(v)));
    case Inspector::Long:
    case Inspector::Int64:
        return ownedValue<qint64>(target, std::is_same_v<V, double> ? saturate64(double(v)) : qint64(v));
    case Inspector::Bool:
        return ownedValue<bool>(target, v != 0);
    case Inspector::Double:
        return ownedValue<double>(target, double(v));
    case Inspector::Char: {
        if (!toPointer)
            return ownedValue<char>(target, std::is_same_v<V, double>
                                                ? low8(qint64(saturateUnsigned32(double(v)))) : low8(qint64(v)));
        SharedPtr<Object> object = target->wrap(copyString(text().toUtf8().constData()), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
    default:
        return SharedPtr<Object>();
    }
}
}

bool can_convert_to(const Class *target, bool fromPointer, bool toPointer)
{
    if (fromPointer || !target)
        return false;
    Inspector *inspector = Inspector::self();
    if (toPointer)
        return target == inspector->type(Inspector::Char);
    for (int id : {Inspector::Short, Inspector::Int, Inspector::Int64, Inspector::Long, Inspector::Bool,
                   Inspector::Double, Inspector::Char}) {
        if (target == inspector->type(id))
            return true;
    }
    return false;
}

// The plain forms of the first value; texts cover arrays.
template<typename T, int Id>
QString WexelObject_value<T, Id>::toString()
{
    if (isNull())
        return QStringLiteral("<null>");
    if constexpr (Id == CharId) {
        const char *text = static_cast<const char *>(data());
        switch (holdingOf(objectAttribute())) {
        case SingleChar:
            return QString(QChar(uchar(*text)));
        case String:
            return QString::fromUtf8(text);
        case StringArray:
            return QLatin1Char('[') + stringArray(data(), objectAttribute().count()).join(QStringLiteral(", "))
                + QLatin1Char(']');
        }
        return QString();
    } else {
        return elementsText(value(), elements(), valueText<T>);
    }
}

template<typename T, int Id>
QString WexelObject_value<T, Id>::toDebugString()
{
    if (isNull())
        return Object::toDebugString();
    if constexpr (Id == CharId) {
        switch (holdingOf(objectAttribute())) {
        case SingleChar:
            return QString::number(uchar(*value())) + QStringLiteral(" : char");
        case String:
            return toString() + QStringLiteral(" : char[]");
        case StringArray:
            return toString() + QStringLiteral(" : char*[]");
        }
        return QString();
    } else {
        const QString suffix = QStringLiteral(" : ") + QLatin1String(type() ? type()->name() : "");
        return elementsText(value(), elements(), [&](T v) { return valueText(v) + suffix; });
    }
}

template<typename T, int Id>
int WexelObject_value<T, Id>::toInteger()
{
    if (isNull())
        return 0;
    if constexpr (Id == CharId) {
        switch (holdingOf(objectAttribute())) {
        case SingleChar: return uchar(*value());
        case String: return parseInt(QString::fromUtf8(value()));
        case StringArray: return objectAttribute().count();
        }
        return 0;
    } else if constexpr (std::is_same_v<T, double>) {
        return saturate32(*value());
    } else {
        return low32(qint64(*value()));
    }
}

// Bool, char and double answer like their int forms, widened.
template<typename T, int Id>
long long WexelObject_value<T, Id>::toInt64()
{
    if (isNull())
        return 0;
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) == String)
            return parseInt64(QString::fromUtf8(value()));
        return toInteger();
    } else if constexpr (std::is_same_v<T, double>) {
        return saturate64(*value());
    } else {
        return qint64(*value());
    }
}

template<typename T, int Id>
double WexelObject_value<T, Id>::toDouble()
{
    if (isNull())
        return 0.0;
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) == String)
            return parseDouble(QString::fromUtf8(value()));
        return toInteger();
    } else {
        return double(*value());
    }
}

template<typename T, int Id>
bool WexelObject_value<T, Id>::toBoolean()
{
    if (isNull())
        return false;
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) == String)
            return parseBool(QString::fromUtf8(value()));
        return toInteger() != 0;
    } else {
        return *value() != T(0);
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromString(const QString &text)
{
    if constexpr (Id == CharId) {
        const Holding holding = holdingOf(objectAttribute());
        if (holding == SingleChar) {
            if (value())
                *value() = low8(parseInt(text));
            return;
        }
        // A string array that takes a value becomes one string; the old
        // storage goes with put when the object owns it.
        put(copyString(text.toUtf8().constData()));
        setAutoDelete(true);
        if (holding == StringArray)
            setObjectAttribute(ObjectAttribute::Pointer());
    } else if (T *v = value()) {
        if constexpr (std::is_same_v<T, bool>)
            *v = parseBool(text);
        else if constexpr (std::is_same_v<T, double>)
            *v = parseDouble(text);
        else if constexpr (Id == Inspector::Int64)
            *v = parseInt64(text);
        else
            *v = fromInteger64<T, Id>(parseInt(text));
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromInteger(int v)
{
    fromInt64(v);
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromInt64(long long v)
{
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) != SingleChar)
            fromString(QString::number(v));
        else if (value())
            *value() = low8(v);
    } else if (value()) {
        *value() = fromInteger64<T, Id>(v);
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromDouble(double v)
{
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) != SingleChar)
            fromString(doubleText(v));
        else if (value())
            *value() = fromDoubleValue<T, Id>(v);
    } else if (value()) {
        *value() = fromDoubleValue<T, Id>(v);
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromBoolean(bool v)
{
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) != SingleChar)
            fromString(v ? QStringLiteral("true") : QStringLiteral("false"));
        else if (value())
            *value() = v ? 1 : 0;
    } else {
        fromInt64(v ? 1 : 0);
    }
}

// Classes

template<typename T, int Id>
WexelClass_value<T, Id>::WexelClass_value(const char *name) : Class(name, true)
{
    setNumConstructors(3);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

template<typename T, int Id>
SharedPtr<Object> WexelClass_value<T, Id>::wrap(void *data, const ObjectAttribute &attribute) const
{
    return SharedPtr<Object>(new WexelObject_value<T, Id>(static_cast<T *>(data), this, attribute));
}

template<typename T, int Id>
void WexelClass_value<T, Id>::deleteObjectData(void *data, const ObjectAttribute &attribute) const
{
    if (!data)
        return;
    if constexpr (Id == CharId) {
        switch (holdingOf(attribute)) {
        case StringArray: {
            char **strings = static_cast<char **>(data);
            for (int i = 0; i < attribute.count(); ++i)
                delete[] strings[i];
            delete[] strings;
            break;
        }
        case String:
            delete[] static_cast<char *>(data);
            break;
        case SingleChar:
            delete static_cast<char *>(data);
            break;
        }
    } else if (attribute.isArray()) {
        delete[] static_cast<T *>(data);
    } else {
        delete static_cast<T *>(data);
    }
}

template<typename T, int Id>
SharedPtr<Object> WexelClass_value<T, Id>::construct(int index, void **args) const
{
    SharedPtr<Object> object;
    if (index == 0) {
        if constexpr (Id == CharId)
            object = wrap(new char[1](), ObjectAttribute::Pointer());
        else
            object = wrap(new T(), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
    if ((index != 1 && index != 2) || !args || !args[0])
        return SharedPtr<Object>();
    if constexpr (Id == CharId) {
        if (index == 1) {
            // One character: a single-character object, not a string.
            object = wrap(new char(*static_cast<const char *>(args[0])), ObjectAttribute::Value());
        } else {
            object = wrap(copyString(static_cast<const char *>(args[0])), ObjectAttribute::Pointer());
        }
        object->setAutoDelete(true);
        return object;
    } else {
        if (index == 2)
            return wrap(args[0], ObjectAttribute::Pointer());
        object = wrap(new T(*static_cast<const T *>(args[0])), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
}

template<typename T, int Id>
Constructor *WexelClass_value<T, Id>::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(this, Signature(Argument(this, ObjectAttribute::Value())), 1);
    case 2:
        return new Constructor(this, Signature(Argument(this, ObjectAttribute::Pointer())), 2);
    default:
        return nullptr;
    }
}

template<typename T, int Id>
bool WexelClass_value<T, Id>::canConvertToInternal(const Class *target, bool fromPointer, bool toPointer) const
{
    return can_convert_to(target, fromPointer, toPointer);
}

template<typename T, int Id>
SharedPtr<Object> WexelClass_value<T, Id>::convertToInternal(SharedPtr<Object> object, const Class *target,
                                                              bool toPointer) const
{
    void *data = nullptr;
    if (!object || !canConvertToInternal(target, object->objectAttribute().isPointer(), toPointer)
        || !convert(object, &data) || !data)
        return SharedPtr<Object>();
    const T v = *static_cast<const T *>(data);
    if constexpr (std::is_same_v<T, double>)
        return convertedValue(target, toPointer, v);
    else if constexpr (Id == CharId)
        return convertedValue(target, toPointer, qint64(uchar(v)));
    else
        return convertedValue(target, toPointer, qint64(v));
}

namespace {
bool sameText(const char *a, const char *b)
{
    return a && b ? std::strcmp(a, b) == 0 : a == b;
}

bool sameStrings(const Object &a, const Object &b)
{
    const int n = a.objectAttribute().count();
    if (n != b.objectAttribute().count() || !a.data() || !b.data())
        return n == b.objectAttribute().count() && a.data() == b.data();
    const char *const *x = static_cast<const char *const *>(a.data());
    const char *const *y = static_cast<const char *const *>(b.data());
    for (int i = 0; i < n; ++i) {
        if (!sameText(x[i], y[i]))
            return false;
    }
    return true;
}
}

template<typename T, int Id>
bool WexelClass_value<T, Id>::compare(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!a || !b)
        return false;
    if (a->type() != this || b->type() != this)
        return Class::compare(a, b);
    const T *x = static_cast<const T *>(a->data());
    const T *y = static_cast<const T *>(b->data());
    if constexpr (Id == CharId) {
        const Holding ha = holdingOf(a->objectAttribute());
        const Holding hb = holdingOf(b->objectAttribute());
        if (ha == StringArray || hb == StringArray)
            return ha == hb && sameStrings(*a, *b);
        if (ha != hb)
            return Class::compare(a, b);
        if (ha == String)
            return sameText(x, y);
    }
    return x && y ? *x == *y : x == y;
}

template class WexelObject_value<qint16, 0>;
template class WexelObject_value<qint32, 1>;
template class WexelObject_value<qint64, 2>;
template class WexelObject_value<bool, 3>;
template class WexelObject_value<char, 4>;
template class WexelObject_value<double, 5>;
template class WexelObject_value<qint64, 6>;
template class WexelClass_value<qint16, 0>;
template class WexelClass_value<qint32, 1>;
template class WexelClass_value<qint64, 2>;
template class WexelClass_value<bool, 3>;
template class WexelClass_value<char, 4>;
template class WexelClass_value<double, 5>;
template class WexelClass_value<qint64, 6>;

WexelClass_void::WexelClass_void() : Class("void", true) {}

SharedPtr<Object> WexelClass_void::wrap(void *data, const ObjectAttribute &attribute) const
{
    return SharedPtr<Object>(new WexelObject_void(data, this, attribute));
}

WexelClass_undefined::WexelClass_undefined() : Class("undefined", true) {}

SharedPtr<Object> WexelClass_undefined::wrap(void *, const ObjectAttribute &) const
{
    qFatal("Can't wrap object to undefined type");
    return SharedPtr<Object>();
}

void wexel_register_primitives()
{
    new WexelClass_short("short");
    new WexelClass_int("int");
    new WexelClass_long("long");
    new WexelClass_bool("bool");
    new WexelClass_char("char");
    new WexelClass_double("double");
    new WexelClass_int64("int64");
    new WexelClass_void;
    new WexelClass_undefined;
}

SharedPtr<Object> wrap(int value)
{
    return Inspector::self()->createPrimitive(value);
}

SharedPtr<Object> wrap(const std::string &text)
{
    return Inspector::self()->createPrimitive(text.c_str());
}

SharedPtr<Object> wrap(const QString &text)
{
    return Inspector::self()->createPrimitive(text.toUtf8().constData());
}

void unwrap(SharedPtr<Object> object, int *out)
{
    *out = object->toInteger();
}

void unwrap(SharedPtr<Object> object, QString *out)
{
    *out = object->toString();
}

void unwrap(SharedPtr<Object> object, std::string *out)
{
    *out = object->toString().toStdString();
}

} // namespace Wexel
