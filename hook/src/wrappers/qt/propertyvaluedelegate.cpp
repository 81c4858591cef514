#include "propertyvaluedelegate.h"

#include "inspector.h"
#include "log.h"

namespace Wexel {
namespace QtWrapper {

PropertyValueDelegate::PropertyValueDelegate(const char *className)
{
    registerPropertyValueDelegate(this, className);
}

PropertyValueDelegate::~PropertyValueDelegate() = default;

void registerPropertyValueDelegate(PropertyValueDelegate *delegate, const char *className)
{
    const Class *cls = Inspector::self()->type(QString::fromLatin1(className));
    if (!cls) {
        Log::warning("Trying to register PropertyValue Delegate for unknown Class %s", className);
        return;
    }
    propertyValueDelegateFactory()->registerDelegate(delegate, cls);
}

GenericDelegateFactory<PropertyValueDelegate> *propertyValueDelegateFactory()
{
    static auto *factory = new GenericDelegateFactory<PropertyValueDelegate>;
    return factory;
}

const PropertyValueDelegate *propertyValueDelegate(const Class *cls)
{
    return propertyValueDelegateFactory()->delegateForClass(cls);
}

} // namespace QtWrapper
} // namespace Wexel
