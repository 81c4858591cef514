#pragma once

#include "class.h"

namespace Wexel {

class Namespace;

// Stands in, under its name and in its place among the inspector's first
// classes, until the UI types are built.
class DateTime_class : public Class
{
public:
    explicit DateTime_class(Namespace *ns);
};

} // namespace Wexel
