#include "screenpointclass.h"

#include "inspector.h"
#include "namespace.h"

namespace Wexel {

ScreenPointClass::ScreenPointClass(Namespace *ns) : Class("ScreenPoint", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

void ScreenPointClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<ScreenPoint *>(data);
}

const Class *screenPointClass()
{
    const Namespace *ns = Inspector::self()->nameSpace(QStringLiteral("UiTypes"));
    return ns ? ns->getClass(QStringLiteral("ScreenPoint")) : nullptr;
}

SharedPtr<Object> wrapScreenPoint(const ScreenPoint &point)
{
    const Class *cls = screenPointClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new ScreenPoint(point), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

ScreenPoint unwrapScreenPoint(SharedPtr<Object> object)
{
    const auto *point = static_cast<const ScreenPoint *>(object ? object->data() : nullptr);
    return point ? *point : ScreenPoint();
}

} // namespace Wexel
