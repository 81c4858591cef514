// What the operations ask of the core beyond its values and rights.

#include "packagemanagercore.h"

#include "passwordprotector.h"

namespace Tavlo {

bool PackageManagerCore::isFailedOrCanceled() const
{
    const Status current = status();
    return current == Failure || current == Canceled;
}

QMetaObject::Connection PackageManagerCore::connectFailedOrCanceled(std::function<void()> handler)
{
    // No context object: the handler runs directly in the emitting thread.
    return connect(this, &PackageManagerCore::statusChanged, [handler](Status status) {
        if (status == Failure || status == Canceled)
            handler();
    });
}

QString PackageManagerCore::passwordKeyFileName() const
{
    return PasswordProtector::keyFileName();
}

} // namespace Tavlo
