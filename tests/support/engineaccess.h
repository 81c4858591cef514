#ifndef TAVLO_TESTSUPPORT_ENGINEACCESS_H
#define TAVLO_TESTSUPPORT_ENGINEACCESS_H

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

// The core's fetch steps live in its engine; tests call them in the order
// the tree fetch does. Explicit instantiation may name private members.
namespace TestSupport {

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

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_ENGINEACCESS_H
