#ifndef WEXEL_QTWRAPPER_QOBJECTLOOKUP_H
#define WEXEL_QTWRAPPER_QOBJECTLOOKUP_H

#include "object.h"
#include "objectname.h"

namespace Wexel {
namespace QtWrapper {

// The lookup handed to the container's own hierarchy delegate.
SharedPtr<Object> findObjectInContainer(SharedPtr<Object> container, const ObjectName &name);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTLOOKUP_H
