#pragma once

#include "class.h"

namespace Wexel {

class Namespace;

// Stands in, under its name and in its place among the inspector's first
// classes, until the UI types are built.
class GestureBuilderClass : public Class
{
public:
    explicit GestureBuilderClass(Namespace *ns);
};

} // namespace Wexel
