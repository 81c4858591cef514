#include "wrapper.h"

#include "inspector.h"

namespace Wexel {

SharedPtr<Object> Wrapper::findObject(const QString &name) const
{
    return Inspector::self()->findObject(name);
}

} // namespace Wexel
