#ifndef WEXEL_QTWRAPPER_QOBJECTDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTDELEGATE_H

#include "objecthierarchydelegate.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>

namespace Wexel {
namespace QtWrapper {

// A child's name among its siblings: its own objectName, or one made up
// from its unique property or its class and a counter.
struct QtObjectName
{
    QtObjectName() = default;
    QtObjectName(const QString &n, bool g) : name(n), generated(g) {}
    QString name;
    bool generated = false;
};

// Ordered by object identity, which decides between equal names.
using QtObjectNameMap = QMap<QObject *, QtObjectName>;

// The base of the Qt toolkit's hierarchies: default names, escaping of name
// parts, qualified names and the names the recorder fixed.
class ObjectHierarchyDelegateBase : public ObjectHierarchyDelegate
{
public:
    explicit ObjectHierarchyDelegateBase(const QString &className);
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    int wrapperType() override;

    // Backslashes doubled, then dots escaped.
    static QString escapeName(const QString &name);
    static void setKnownObjectName(SharedPtr<Object> object, const QString &name);
    static QString knownObjectName(SharedPtr<Object> object);
};

// A hierarchy whose children are a list of QObjects, by default the
// object's children without the ignored ones and looking through the
// transparent ones.
class QObjectHierarchyDelegateBase : public ObjectHierarchyDelegateBase
{
public:
    explicit QObjectHierarchyDelegateBase(const QString &className);
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    // The list made once rather than once per child.
    ObjectList children(SharedPtr<Object> object) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    QString name(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;
    // Not owned; null when the object holds no QObject.
    virtual const QList<QObject *> *objectList(SharedPtr<Object> object);

    // The escaped names of the object and its ancestors, joined by dots.
    static QString hierarchicalName(QObject *object);

protected:
    // The entries scripts see, transparent ones replaced by their children.
    QList<QObject *> visibleChildren(SharedPtr<Object> object);
};

// The hierarchy of class "QObject": keeps the top-level list and a cache of
// sibling names per parent that stays stable while siblings come and go.
class QObjectHierarchyDelegate : public QObject, public QObjectHierarchyDelegateBase
{
    Q_OBJECT

public:
    QObjectHierarchyDelegate();
    explicit QObjectHierarchyDelegate(const QString &className);
    ~QObjectHierarchyDelegate() override;

    // A graphics view's children end with its scene's root items.
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    // The object a multi-property name denotes below parent, or in the whole
    // application; misses leave their reasons with the inspector.
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> parent, const ObjectName &name) override;
    // Appends the matches in root's subtree in search order, root last.
    static void qObjectByQualifiedName(QObject *root, const ObjectName &name, QList<QObject *> *found,
                                       QList<QString> &unmatched);
    static bool matches(QObject *object, const ObjectName &name);
    static bool matches(QObject *object, const ObjectName &name, QList<QString> &unmatched);

    static void add_qobject(QObject *object);
    static void remove_qobject(QObject *object);
    // The top-level list, filled from Qt's top-level windows and widgets on
    // the first call; null while there is no adapter.
    static QList<QObject *> *qobject_tree();
    // The adapter made or dropped its top-level list.
    static void topLevelListChanged();
    // The children of the object's parent, or the top-level list.
    static QList<QObject *> siblings(QObject *object);

    static void createTree();
    static void destroyTree();
    static void resetTree();
    // Whether sibling names under the parent (null: the top level) are kept.
    static bool hasCachedNames(QObject *parent);

    QtObjectNameMap createObjectNameMap(QObject *parent);
    void updateObjectNameMap(QObject *parent, QtObjectNameMap *map);

public Q_SLOTS:
    void objectDestroyed();

private:
    void init();
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTDELEGATE_H
