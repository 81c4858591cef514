#ifndef TAVLO_TESTS_ENGINEACCESS_H
#define TAVLO_TESTS_ENGINEACCESS_H

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

// The core's fetch steps live in its engine; the tests call them in the
// order the tree fetch does. Explicit instantiation may name private members.
namespace {
template <auto Member>
struct EngineAccess
{
    friend Tavlo::PackageManagerCorePrivate *engineOf(Tavlo::PackageManagerCore &core)
    {
        return (core.*Member).get();
    }
};
template struct EngineAccess<&Tavlo::PackageManagerCore::d_ptr>;
Tavlo::PackageManagerCorePrivate *engineOf(Tavlo::PackageManagerCore &core);
} // namespace

#endif // TAVLO_TESTS_ENGINEACCESS_H
