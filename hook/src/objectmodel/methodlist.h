#pragma once

#include "object.h"
#include "objectlist.h"

#include <list>

namespace Wexel {

class Argument;
class Method;
class Signature;

// The overloads of one name, the most derived class's first. Borrowed
// pointers: the classes own the methods.
class MethodList : public std::list<const Method *>
{
public:
    // First method whose parameters the arguments are, or derive from.
    const Method *methodForArguments(const ObjectList &args) const;
    // Strict choice: no conversions; true when a method was called.
    bool invoke(SharedPtr<Object> self, const ObjectList &args, SharedPtr<Object> *result) const;
    // Choice with conversions; ok tells whether a method was found.
    SharedPtr<Object> invoke(SharedPtr<Object> self, const ObjectList &args, bool *ok) const;
};

// Whether the arguments fit the parameters, converting those that are not of
// the parameter's class when allowed. The values to pass land in values; a
// conversion that yields nothing is left out, so the count check of the
// callee reports it.
bool argumentsFit(const Signature &signature, const ObjectList &args, ObjectList *values, bool convert);

} // namespace Wexel
