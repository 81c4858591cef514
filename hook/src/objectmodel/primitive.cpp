#include "primitive.h"

#include "constructor.h"
#include "inspector.h"

#include <QDataStream>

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

// The plain forms of the first value.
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
        case StringArray: {
            QStringList list;
            const char *const *strings = static_cast<const char *const *>(data());
            for (int i = 0; i < objectAttribute().count(); ++i)
                list << QString::fromUtf8(strings[i]);
            return list.join(QLatin1Char(','));
        }
        }
        return QString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return *value() ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        return QString::number(*value());
    }
}

template<typename T, int Id>
int WexelObject_value<T, Id>::toInteger()
{
    return int(toInt64());
}

template<typename T, int Id>
long long WexelObject_value<T, Id>::toInt64()
{
    if (isNull())
        return 0;
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) == String)
            return QString::fromUtf8(static_cast<const char *>(data())).toLongLong();
        if (holdingOf(objectAttribute()) == SingleChar)
            return uchar(*static_cast<const char *>(data()));
        return 0;
    } else {
        return static_cast<long long>(*value());
    }
}

template<typename T, int Id>
double WexelObject_value<T, Id>::toDouble()
{
    if constexpr (std::is_same_v<T, double>)
        return isNull() ? 0.0 : *value();
    else if constexpr (Id == CharId)
        return isNull() || holdingOf(objectAttribute()) != String
            ? double(toInt64()) : QString::fromUtf8(static_cast<const char *>(data())).toDouble();
    else
        return double(toInt64());
}

template<typename T, int Id>
bool WexelObject_value<T, Id>::toBoolean()
{
    if constexpr (Id == CharId)
        return toString() == QLatin1String("true");
    else
        return !isNull() && *value() != T(0);
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromString(const QString &text)
{
    if constexpr (Id == CharId) {
        if (holdingOf(objectAttribute()) == String) {
            put(copyString(text.toUtf8().constData()));
            setAutoDelete(true);
        }
        else if (holdingOf(objectAttribute()) == SingleChar && value() && !text.isEmpty())
            *value() = char(text.at(0).unicode());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value())
            *value() = text == QLatin1String("true") || text.toInt() != 0;
    } else if constexpr (std::is_same_v<T, double>) {
        if (value())
            *value() = text.toDouble();
    } else {
        if (value())
            *value() = T(text.toLongLong());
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
        if (holdingOf(objectAttribute()) == String)
            fromString(QString::number(v));
        else if (holdingOf(objectAttribute()) == SingleChar && value())
            *value() = char(v);
    } else if (value()) {
        *value() = T(v);
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromDouble(double v)
{
    if constexpr (std::is_same_v<T, double>) {
        if (value())
            *value() = v;
    } else {
        fromInt64(static_cast<long long>(v));
    }
}

template<typename T, int Id>
void WexelObject_value<T, Id>::fromBoolean(bool v)
{
    if constexpr (Id == CharId)
        fromString(v ? QStringLiteral("true") : QStringLiteral("false"));
    else
        fromInt64(v ? 1 : 0);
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
