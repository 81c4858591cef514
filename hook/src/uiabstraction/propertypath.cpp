#include "propertypath.h"

#include "class.h"
#include "property.h"

namespace Wexel {

namespace {
SharedPtr<Object> readProperty(SharedPtr<Object> object, const QString &name)
{
    if (!object || !object->type())
        return SharedPtr<Object>();
    const Property *property = object->type()->property(name);
    return property ? property->get(object) : SharedPtr<Object>();
}
}

SharedPtr<Object> getWexelProperty(SharedPtr<Object> object, const QString &path)
{
    QString rest = path;
    for (;;) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return readProperty(object, rest);
        object = readProperty(object, rest.left(dot));
        if (!object)
            return SharedPtr<Object>();
        rest = rest.mid(dot + 1);
    }
}

QString getWexelPropertyAsString(SharedPtr<Object> object, const QString &path)
{
    SharedPtr<Object> value = getWexelProperty(object, path);
    return !value || value->isNull() ? QString() : value->toString();
}

} // namespace Wexel
