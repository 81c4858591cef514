#pragma once

#include "class.h"

namespace Wexel {

// Registered by the inspector in its fixed place; its members come later.
class GlobalClass : public Class
{
public:
    GlobalClass();
};

} // namespace Wexel
