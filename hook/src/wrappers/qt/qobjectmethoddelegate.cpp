#include "qobjectmethoddelegate.h"

#include "inspector.h"
#include "method.h"
#include "qtarguments.h"

#include <QtCore/QObject>

namespace Wexel {
namespace QtWrapper {

int QObjectMethodDelegate::numMethods()
{
    return 1;
}

Method *QObjectMethodDelegate::createMethod(const Class *owner, int, int index)
{
    const Argument name = classArg("QString", QStringLiteral("name"), ObjectAttribute::Reference | ObjectAttribute::Const);
    return new Method(owner, voidArg(), QStringLiteral("setObjectName"), Signature(name), false, index);
}

SharedPtr<Object> QObjectMethodDelegate::invoke(const Class *, int, void *data, void **args, const Class *)
{
    if (data && args && args[0])
        static_cast<QObject *>(data)->setObjectName(*static_cast<const QString *>(args[0]));
    return Inspector::self()->voidObject();
}

} // namespace QtWrapper
} // namespace Wexel
