#include "topleveldelegate.h"

#include "qobjectdumpobjecttreedelegate.h"
#include "qobjectfilter.h"
#include "qtwrapper.h"
#include "qobjectwrapper.h"

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

bool isIgnoredToplevelObject(QObject *object)
{
    if (isIgnored(object))
        return true;
    // Kept for toolkits whose button group is a widget.
    if (qstrcmp(object->metaObject()->className(), "QButtonGroup") != 0 || !object->isWidgetType())
        return false;
    return static_cast<QWidget *>(object)->isVisible();
}

ToplevelDelegate::ToplevelDelegate()
    : QObjectHierarchyDelegate(QStringLiteral("Wexel::ToplevelQt")), m_toplevelObjects(new QList<QObject *>)
{
}

ToplevelDelegate::~ToplevelDelegate()
{
    delete m_toplevelObjects;
}

const QList<QObject *> *ToplevelDelegate::objectList(SharedPtr<Object>)
{
    const QList<QObject *> *tree = qobject_tree();
    if (!tree)
        return nullptr;
    m_toplevelObjects->clear();
    for (QObject *object : *tree) {
        if (!isIgnoredToplevelObject(object))
            m_toplevelObjects->append(object);
    }
    return m_toplevelObjects;
}

ObjectList ToplevelDelegate::children(SharedPtr<Object> object)
{
    ObjectList list;
    const QList<QObject *> *objects = objectList(object);
    if (!objects)
        return list;
    list.reserve(int(objects->size()));
    for (QObject *entry : *objects)
        list.push_back(wrapAndRegisterQObject(entry));
    return list;
}

void initQObjectTreeDelegates()
{
    new ToplevelDelegate;
    Application::s_qobjectDelegate = new QObjectHierarchyDelegate;
    new QObjectDumpObjectTreeDelegate;
}

} // namespace QtWrapper
} // namespace Wexel
