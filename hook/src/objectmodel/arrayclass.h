#pragma once

#include "class.h"

namespace Wexel {

// Registered by the inspector in its fixed place; its members come later.
class ArrayClass : public Class
{
public:
    ArrayClass();
};

} // namespace Wexel
