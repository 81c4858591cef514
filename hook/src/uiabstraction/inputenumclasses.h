#pragma once

#include "class.h"

namespace Wexel {

// The script class "MouseButton" with its one enum "ButtonValue", the
// buttons the console functions take.
class MouseButtonClass : public Class
{
public:
    MouseButtonClass();
    ~MouseButtonClass() override;
    Enum *createEnum(int index) const override;
};

// The script class "KeyboardModifier" with its one enum "Key".
class KeyboardModifierClass : public Class
{
public:
    KeyboardModifierClass();
    ~KeyboardModifierClass() override;
    Enum *createEnum(int index) const override;
};

} // namespace Wexel
