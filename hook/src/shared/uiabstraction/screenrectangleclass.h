#pragma once

#include "class.h"

namespace Wexel {

class Namespace;

// Stands in, under its name and in its place among the inspector's first
// classes, until the UI types are built.
class ScreenRectangle_class : public Class
{
public:
    explicit ScreenRectangle_class(Namespace *ns);
};

} // namespace Wexel
