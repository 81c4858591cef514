#include "screenrectangleclass.h"

#include "inspector.h"
#include "namespace.h"

namespace Wexel {

ScreenRectangle_class::ScreenRectangle_class(Namespace *ns) : Class("ScreenRectangle", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

void ScreenRectangle_class::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<ScreenRectangle *>(data);
}

const Class *objectModelScreenRectangleClass()
{
    const Namespace *ns = Inspector::self()->nameSpace(QStringLiteral("UiTypes"));
    return ns ? ns->getClass(QStringLiteral("ScreenRectangle")) : nullptr;
}

SharedPtr<Object> wrapScreenRectangle(const ScreenRectangle &rectangle)
{
    const Class *cls = objectModelScreenRectangleClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new ScreenRectangle(rectangle), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

ScreenRectangle unwrapScreenRectangle(SharedPtr<Object> object)
{
    const auto *rectangle = static_cast<const ScreenRectangle *>(object ? object->data() : nullptr);
    return rectangle ? *rectangle : ScreenRectangle();
}

} // namespace Wexel
