#pragma once

#include "guiobject.h"

namespace Wexel {

// Interface 10010: named native properties as small tagged values.
class NativeObjectAccessInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10010;
    enum ValueType { Text = 0, Integer = 1, Boolean = 2, Object = 3 };

    // Whoever owns a value of type 3 releases its nested object.
    struct Value
    {
        int type = Text;
        IString stringValue;
        int intValue = 0;
        bool boolValue = false;
        NativeObjectAccessInterface *objectValue = nullptr;
    };

    virtual Value nativeProperty(const IString &name) = 0;
    // True when the property was set.
    virtual bool setNativeProperty(const IString &name, const Value &value) = 0;
    virtual IString toString() = 0;
    virtual void release() = 0;
};

} // namespace Wexel
