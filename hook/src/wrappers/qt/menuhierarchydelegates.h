#ifndef WEXEL_QTWRAPPER_MENUHIERARCHYDELEGATES_H
#define WEXEL_QTWRAPPER_MENUHIERARCHYDELEGATES_H

#include "qobjectdelegate.h"

#include <QtCore/QList>

class QAction;

namespace Wexel {
namespace QtWrapper {

// A menu bar's children: its own children that are no entry, then its
// entries as items of the bar.
class MenuBarDelegate : public QObjectHierarchyDelegateBase
{
public:
    explicit MenuBarDelegate(ObjectHierarchyDelegate *qobjectDelegate);

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;

    // The children shown before the entries.
    int numChildren(SharedPtr<Object> object, const QList<QAction *> &actions);

private:
    QList<QObject *> nonEntryChildren(SharedPtr<Object> object, const QList<QAction *> &actions);

    ObjectHierarchyDelegate *m_qobjectDelegate;
};

// A menu's children are its entries. Found by name, an entry keeps the
// record an earlier lookup gave it.
class MenuDelegate : public QObjectHierarchyDelegateBase
{
public:
    explicit MenuDelegate(const QString &className);

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;

private:
    ObjectHierarchyDelegate *superDelegate() const;
};

// An action that opens a submenu shows that submenu's entries; its parent
// is the menu or menu bar its record names.
class QActionPropertyDelegate : public ObjectHierarchyDelegate
{
public:
    explicit QActionPropertyDelegate(ObjectHierarchyDelegate *qobjectDelegate);

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;
    int wrapperType() override;

private:
    ObjectHierarchyDelegate *m_qobjectDelegate;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUHIERARCHYDELEGATES_H
