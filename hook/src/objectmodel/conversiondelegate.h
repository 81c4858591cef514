#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

// Conversions of objects of a class to and from plain values; the bits of
// supportedConversions say which ones it answers.
class ConversionDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Conversion;
    enum ConversionBit { String = 1, Integer = 2, Double = 4, Boolean = 8, Int64 = 16 };
    explicit ConversionDelegate(const QString &className) : Delegate(className, Conversion) {}

    virtual int supportedConversions() = 0;
    virtual QString toString(SharedPtr<Object> object);
    virtual int toInteger(SharedPtr<Object> object);
    virtual long long toInt64(SharedPtr<Object> object);
    virtual double toDouble(SharedPtr<Object> object);
    virtual bool toBoolean(SharedPtr<Object> object);
    virtual void fromString(const QString &value, SharedPtr<Object> object);
    virtual void fromInteger(int value, SharedPtr<Object> object);
    virtual void fromInt64(long long value, SharedPtr<Object> object);
    virtual void fromDouble(double value, SharedPtr<Object> object);
    virtual void fromBoolean(bool value, SharedPtr<Object> object);
};

} // namespace Wexel
