#pragma once

#include "class.h"
#include "object.h"

#include <QtGlobal>

#include <string>

namespace Wexel {

// The classes of plain C values, registered first so that their ids are the
// fixed numbers 0 to 8. The value lives where the data pointer points; the
// attribute says whether it is one value, an array, a string or strings.
template<typename T, int Id>
class WexelObject_value : public Object
{
public:
    WexelObject_value(T *data, const Class *type, const ObjectAttribute &attribute)
        : Object(data, type, attribute) {}

    int numChildren() override { return 0; }
    void streamObject(QDataStream &stream) override;
    void objectFromStream(QDataStream &stream) override;
    QString toString() override;
    QString toDebugString() override;
    int toInteger() override;
    long long toInt64() override;
    double toDouble() override;
    bool toBoolean() override;
    void fromString(const QString &value) override;
    void fromInteger(int value) override;
    void fromInt64(long long value) override;
    void fromDouble(double value) override;
    void fromBoolean(bool value) override;

    T *value() const { return static_cast<T *>(data()); }
    int elements() const { return qMax(1, objectAttribute().count()); }
};

template<typename T, int Id>
class WexelClass_value : public Class
{
public:
    static constexpr int ClassId = Id;
    explicit WexelClass_value(const char *name);

    SharedPtr<Object> construct(int index, void **args) const override;
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override { setSuperClass(nullptr); }
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int) const override { return nullptr; }
    Property *createProperty(int) const override { return nullptr; }
    Event *createEvent(int) const override { return nullptr; }
    Enum *createEnum(int) const override { return nullptr; }
    bool canConvertToInternal(const Class *target, bool fromPointer, bool toPointer) const override;
    SharedPtr<Object> convertToInternal(SharedPtr<Object> object, const Class *target,
                                        bool toPointer) const override;
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) const override;
};

// The one conversion rule of all value classes.
bool can_convert_to(const Class *target, bool fromPointer, bool toPointer);

// "long" and "int64" hold the same 64-bit value; they differ in their
// stream form.
using WexelObject_short = WexelObject_value<qint16, 0>;
using WexelObject_int = WexelObject_value<qint32, 1>;
using WexelObject_long = WexelObject_value<qint64, 2>;
using WexelObject_bool = WexelObject_value<bool, 3>;
using WexelObject_char = WexelObject_value<char, 4>;
using WexelObject_double = WexelObject_value<double, 5>;
using WexelObject_int64 = WexelObject_value<qint64, 6>;

using WexelClass_short = WexelClass_value<qint16, 0>;
using WexelClass_int = WexelClass_value<qint32, 1>;
using WexelClass_long = WexelClass_value<qint64, 2>;
using WexelClass_bool = WexelClass_value<bool, 3>;
using WexelClass_char = WexelClass_value<char, 4>;
using WexelClass_double = WexelClass_value<double, 5>;
using WexelClass_int64 = WexelClass_value<qint64, 6>;

class WexelObject_void : public Object
{
public:
    WexelObject_void(void *data, const Class *type, const ObjectAttribute &attribute)
        : Object(data, type, attribute) {}
    int numChildren() override { return 0; }
};

class WexelClass_void : public Class
{
public:
    WexelClass_void();
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override { setSuperClass(nullptr); }
};

// Stands for any type the hook cannot map; only null objects of it exist.
class WexelClass_undefined : public Class
{
public:
    WexelClass_undefined();
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override { setSuperClass(nullptr); }
};

void wexel_register_primitives();

SharedPtr<Object> wrap(int value);
SharedPtr<Object> wrap(const std::string &text);
SharedPtr<Object> wrap(const QString &text);
void unwrap(SharedPtr<Object> object, int *out);
void unwrap(SharedPtr<Object> object, QString *out);
void unwrap(SharedPtr<Object> object, std::string *out);

} // namespace Wexel
