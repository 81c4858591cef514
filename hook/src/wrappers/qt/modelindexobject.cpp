#include "modelindexobject.h"

#include "class.h"
#include "inspector.h"
#include "qtitemdelegate.h"

#include <QtCore/QPersistentModelIndex>

#include <atomic>

namespace Wexel {
namespace QtWrapper {

const Class *modelIndexClass()
{
    static std::atomic<const Class *> kept{nullptr};
    const Class *cls = kept.load();
    if (!cls) {
        cls = Inspector::self()->type(QStringLiteral("QModelIndex"));
        if (!cls || cls == Inspector::self()->type(Inspector::Undefined))
            return nullptr;
        kept.store(cls);
    }
    return cls;
}

SharedPtr<Object> wrapModelIndex(const QModelIndex &index)
{
    const Class *cls = modelIndexClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new QPersistentModelIndex(index), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

SharedPtr<Object> wrapModelIndex(QWidget *view, const QModelIndex &index)
{
    return wrapQModelIndex(index, createAbstractViewData(view));
}

QModelIndex retrieveModelIndex(SharedPtr<Object> object)
{
    const Class *cls = modelIndexClass();
    if (!object || !cls || object->isNull() || !object->data() || !object->isA(cls))
        return QModelIndex();
    return QModelIndex(*static_cast<const QPersistentModelIndex *>(object->data()));
}

} // namespace QtWrapper
} // namespace Wexel
