#include "qstringlisthierarchydelegate.h"

#include "class.h"
#include "inspector.h"

#include <QtCore/QStringList>

namespace Wexel {
namespace QtWrapper {

namespace {
const QStringList *listOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<const QStringList *>(object->data()) : nullptr;
}
}

int QStringListHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    const QStringList *list = listOf(object);
    return list ? int(list->size()) : 0;
}

SharedPtr<Object> QStringListHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    const QStringList *list = listOf(object);
    if (!list || i < 0 || i >= list->size())
        return SharedPtr<Object>();
    static const Class *const stringClass = Inspector::self()->type(QStringLiteral("QString"));
    if (!stringClass)
        return SharedPtr<Object>();
    SharedPtr<Object> result = stringClass->wrap(new QString(list->at(i)), ObjectAttribute::Value());
    result->setAutoDelete(true);
    return result;
}

SharedPtr<Object> QStringListHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    bool ok = false;
    const int i = name.toInt(&ok);
    return ok ? child(object, i) : SharedPtr<Object>();
}

QString QStringListHierarchyDelegate::name(SharedPtr<Object>)
{
    return QString();
}

QString QStringListHierarchyDelegate::qualifiedName(SharedPtr<Object>)
{
    return QString();
}

} // namespace QtWrapper
} // namespace Wexel
