#pragma once

#include "guiobject.h"
#include "istring.h"

#include <cstdint>
#include <vector>

namespace Wexel {

class NativeObject;

// The description of one native type an extension supplies: its members,
// its super type and its namespace path below "Native".
class NativeObjectType
{
public:
    enum PrimitiveType {
        PrimitiveShort = 0,
        PrimitiveInt = 1,
        PrimitiveLong = 2,
        PrimitiveBoolean = 3,
        PrimitiveString = 4,
        PrimitiveDouble = 5,
        PrimitiveUnsignedInt = 6,
        NotPrimitive = 9
    };

    struct PropertyDeclaration
    {
        IString name;
        NativeObjectType *type = nullptr;
        bool writable = false;
        bool isStatic = false;
    };
    struct ArgumentDeclaration
    {
        IString name;
        NativeObjectType *type = nullptr;
    };
    struct MethodDeclaration
    {
        IString name;
        NativeObjectType *returnType = nullptr;
        std::vector<ArgumentDeclaration> arguments;
        bool isStatic = false;
    };
    // Where a type reports a failed member access.
    class Error
    {
    public:
        virtual ~Error() = default;
        virtual bool isSet() const = 0;
        virtual void set(const IString &message) = 0;
    };

    virtual ~NativeObjectType() = default;
    virtual std::vector<IString> nameSpace() const { return {}; }
    virtual IString name() const = 0;
    virtual std::vector<PropertyDeclaration> properties() const = 0;
    virtual std::vector<MethodDeclaration> methods() const = 0;
    virtual PrimitiveType primitiveType() const { return NotPrimitive; }
    virtual NativeObjectType *super() const { return nullptr; }
    virtual NativeObject *getProperty(const IString &name, NativeObject *object, Error &error) = 0;
    // A null object sets a static property.
    virtual void setProperty(const IString &name, NativeObject *object, NativeObject *value, Error &error) = 0;
    // The index counts this type's own methods() only.
    virtual NativeObject *invoke(int method, NativeObject *object, const std::vector<NativeObject *> &arguments,
                                 Error &error) = 0;

    static NativeObjectType *primitiveShort();
    static NativeObjectType *primitiveInt();
    static NativeObjectType *primitiveLong();
    static NativeObjectType *primitiveBoolean();
    static NativeObjectType *primitiveString();
    static NativeObjectType *primitiveDouble();
    static NativeObjectType *primitiveUnsignedInt();
};

// One of the seven primitive types: no members.
class PrimitiveNativeObjectType : public NativeObjectType
{
public:
    PrimitiveNativeObjectType(const char *name, PrimitiveType type) : m_name(name), m_type(type) {}
    IString name() const override { return m_name; }
    std::vector<PropertyDeclaration> properties() const override { return {}; }
    std::vector<MethodDeclaration> methods() const override { return {}; }
    PrimitiveType primitiveType() const override { return m_type; }
    NativeObject *getProperty(const IString &, NativeObject *, Error &) override { return nullptr; }
    void setProperty(const IString &, NativeObject *, NativeObject *, Error &) override {}
    NativeObject *invoke(int, NativeObject *, const std::vector<NativeObject *> &, Error &) override
    {
        return nullptr;
    }

private:
    IString m_name;
    PrimitiveType m_type;
};

// One native value or object; deref() ends its holder's use of it.
class NativeObject
{
public:
    explicit NativeObject(NativeObjectType *type) : m_type(type) {}
    virtual ~NativeObject() = default;
    NativeObjectType *type() const { return m_type; }

    virtual IString asString() const { return IString(); }
    virtual int32_t asInteger() const { return 0; }
    virtual bool asBoolean() const { return false; }
    virtual double asDouble() const { return 0; }
    virtual int64_t asLong() const { return 0; }
    virtual uint32_t asUnsignedInt() const { return 0; }
    virtual void deref() = 0;

private:
    NativeObjectType *m_type;
};

// The primitive native objects: one value each, deleted by deref().
class PrimitiveStringObject : public NativeObject
{
public:
    explicit PrimitiveStringObject(const IString &value)
        : NativeObject(NativeObjectType::primitiveString()), m_value(value)
    {
    }
    IString asString() const override { return m_value; }
    void deref() override { delete this; }

private:
    IString m_value;
};

class PrimitiveShortObject : public NativeObject
{
public:
    explicit PrimitiveShortObject(int16_t value) : NativeObject(NativeObjectType::primitiveShort()), m_value(value) {}
    int32_t asInteger() const override { return m_value; }
    void deref() override { delete this; }

private:
    int16_t m_value;
};

class PrimitiveIntObject : public NativeObject
{
public:
    explicit PrimitiveIntObject(int32_t value) : NativeObject(NativeObjectType::primitiveInt()), m_value(value) {}
    int32_t asInteger() const override { return m_value; }
    void deref() override { delete this; }

private:
    int32_t m_value;
};

class PrimitiveUnsignedIntObject : public NativeObject
{
public:
    explicit PrimitiveUnsignedIntObject(uint32_t value)
        : NativeObject(NativeObjectType::primitiveUnsignedInt()), m_value(value)
    {
    }
    uint32_t asUnsignedInt() const override { return m_value; }
    void deref() override { delete this; }

private:
    uint32_t m_value;
};

class PrimitiveLongObject : public NativeObject
{
public:
    explicit PrimitiveLongObject(int64_t value) : NativeObject(NativeObjectType::primitiveLong()), m_value(value) {}
    int64_t asLong() const override { return m_value; }
    void deref() override { delete this; }

private:
    int64_t m_value;
};

class PrimitiveDoubleObject : public NativeObject
{
public:
    explicit PrimitiveDoubleObject(double value) : NativeObject(NativeObjectType::primitiveDouble()), m_value(value) {}
    double asDouble() const override { return m_value; }
    void deref() override { delete this; }

private:
    double m_value;
};

class PrimitiveBooleanObject : public NativeObject
{
public:
    explicit PrimitiveBooleanObject(bool value) : NativeObject(NativeObjectType::primitiveBoolean()), m_value(value) {}
    bool asBoolean() const override { return m_value; }
    void deref() override { delete this; }

private:
    bool m_value;
};

// Interface 10013: the typed native object behind a GUI object.
class NativeObjectAccessInterface2 : public GUIObjectInterface
{
public:
    static constexpr int Id = 10013;
    // Null when there is none; the caller takes the object over.
    virtual NativeObject *nativeObject() = 0;
};

} // namespace Wexel
