#pragma once

// A native object reached by name: properties in a map, a text form, and a
// count of its releases.

#include "nativeobjectaccess.h"

#include <QtCore/QMap>

class FakeNativeAccess : public Wexel::NativeObjectAccessInterface
{
public:
    using Value = Wexel::NativeObjectAccessInterface::Value;

    QMap<QByteArray, Value> properties;
    QByteArray text = "fake";
    bool acceptSet = true;
    int released = 0;

    Value nativeProperty(const Wexel::IString &name) override { return properties.value(name.utf8()); }
    bool setNativeProperty(const Wexel::IString &name, const Value &value) override
    {
        if (acceptSet)
            properties.insert(name.utf8(), value);
        return acceptSet;
    }
    Wexel::IString toString() override { return Wexel::IString::fromUtf8(text.constData()); }
    void release() override { ++released; }
};
