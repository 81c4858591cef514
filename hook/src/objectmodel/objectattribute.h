#pragma once

#include "serializable.h"

namespace Wexel {

// How an object's native pointer holds its value.
class ObjectAttribute : public Serializable
{
public:
    enum Flag : unsigned {
        Reference = 1,
        PointerFlag = 2,
        Const = 4,
        ConstPointer = 8,
        Array = 16,
    };

    ObjectAttribute() = default;
    ObjectAttribute(unsigned flags, int count) : m_flags(flags), m_count(count) {}
    ObjectAttribute(const ObjectAttribute &other) = default;
    ObjectAttribute &operator=(const ObjectAttribute &other) = default;

    static ObjectAttribute Value() { return ObjectAttribute(0, 0); }
    static ObjectAttribute Pointer() { return ObjectAttribute(PointerFlag, 0); }

    unsigned flags() const { return m_flags; }
    int count() const { return m_count; }
    bool isReference() const { return m_flags & Reference; }
    bool isPointer() const { return m_flags & PointerFlag; }
    bool isArray() const { return m_flags & Array; }
    bool operator==(const ObjectAttribute &other) const
    {
        return m_flags == other.m_flags && m_count == other.m_count;
    }

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    unsigned m_flags = 0;
    int m_count = 0;
};

} // namespace Wexel
