#ifndef WEXEL_QTWRAPPER_TOPLEVELDELEGATE_H
#define WEXEL_QTWRAPPER_TOPLEVELDELEGATE_H

#include "qobjectdelegate.h"

namespace Wexel {
namespace QtWrapper {

// The inspector's top-level objects: the QObject tree's top-level list
// without the ignored objects, rebuilt on every request.
class ToplevelDelegate : public QObjectHierarchyDelegate
{
    Q_OBJECT

public:
    ToplevelDelegate();
    ~ToplevelDelegate() override;

    ObjectList children(SharedPtr<Object> object) override;
    // The object is not looked at; null while there is no top-level list.
    const QList<QObject *> *objectList(SharedPtr<Object> object) override;

private:
    QList<QObject *> *m_toplevelObjects;
};

bool isIgnoredToplevelObject(QObject *object);

// Makes the top-level delegate, the QObject hierarchy (kept as
// Application::s_qobjectDelegate) and the QObject dump delegate, in this
// order; once per process.
void initQObjectTreeDelegates();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TOPLEVELDELEGATE_H
