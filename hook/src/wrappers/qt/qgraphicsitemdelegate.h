#ifndef WEXEL_QTWRAPPER_QGRAPHICSITEMDELEGATE_H
#define WEXEL_QTWRAPPER_QGRAPHICSITEMDELEGATE_H

#include "castdelegate.h"
#include "objecthierarchydelegate.h"
#include "objectname.h"
#include "propertyvaluedelegate.h"
#include "qobjectdelegate.h"
#include "userdata.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>

class QGraphicsItem;
class QGraphicsScene;

namespace Wexel {

class NameGenerator;

namespace QtWrapper {

// The view an item object is seen through. Views are watched: a view that
// is gone reads as none.
class GraphicsItemData : public UserData
{
public:
    explicit GraphicsItemData(QGraphicsView *view) : view(view) {}
    virtual GraphicsItemData *clone() const { return new GraphicsItemData(view); }
    UserData *copy() const override { return clone(); }

    QPointer<QGraphicsView> view;
};

// The view and proxy through which an embedded widget was found.
class EmbeddedWidgetData : public UserData
{
public:
    EmbeddedWidgetData(QGraphicsView *view, QGraphicsProxyWidget *proxy) : view(view), proxy(proxy) {}
    virtual EmbeddedWidgetData *clone() const { return new EmbeddedWidgetData(view, proxy); }
    UserData *copy() const override { return clone(); }

    QPointer<QGraphicsView> view;
    QPointer<QGraphicsProxyWidget> proxy;
};

QString graphicsItemTypeName(QGraphicsItem *item);
SharedPtr<Object> wrapGraphicsItem(QGraphicsItem *item, QGraphicsView *view);
SharedPtr<Object> wrapEmbeddedWidget(QGraphicsProxyWidget *proxy, QGraphicsView *view, QWidget *widget);
// The item behind the object, only while it lives: a plain item counts as
// alive while a view's scene still holds it.
QGraphicsItem *retrieveQGraphicsItem(SharedPtr<Object> object);
bool unwrapGraphicsItemAndView(SharedPtr<Object> object, QGraphicsItem **item, QGraphicsView **view);
QList<QGraphicsItem *> graphicsItemChildren(QGraphicsItem *item);

class GraphicsViewHierarchyDelegate : public QObjectHierarchyDelegateBase
{
public:
    explicit GraphicsViewHierarchyDelegate(QObjectHierarchyDelegate *qobjectDelegate);

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;

    // Every item of the scene, children included, lowest first.
    static QList<QGraphicsItem *> sceneItems(QGraphicsScene *scene);
    // The items of the view's scene without a parent item.
    static QList<QGraphicsItem *> rootItems(QGraphicsView *view);

private:
    QObjectHierarchyDelegate *m_qobjectDelegate;
};

class GraphicsItemHierarchyDelegate : public ObjectHierarchyDelegate
{
public:
    GraphicsItemHierarchyDelegate(const QString &className, NameGenerator *generator,
                                  QObjectHierarchyDelegate *qobjectDelegate);

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    int wrapperType() override { return 5; }

    // Names the item under a viewport point for the recorder.
    static bool getItemInfo(QGraphicsView *view, int x, int y, QString *name, QPoint *position);
    static QPoint toViewCoordinates(QGraphicsItem *item, QGraphicsView *view);
    static void setIgnoreAllItems(bool ignore);
    static bool ignoreAllItems();

private:
    NameGenerator *m_generator;
    QObjectHierarchyDelegate *m_qobjectDelegate;
};

class GraphicsItemCastDelegate : public CastDelegate
{
public:
    GraphicsItemCastDelegate();

    bool canCastTo(const Class *target) override;
    bool canCastFrom(const Class *source) override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) override;
    SharedPtr<Object> castFrom(SharedPtr<Object> object, const Class *source) override;

private:
    const Class *m_itemClass;
    const Class *m_objectClass;
};

// Real-name values of graphics items.
class GraphicsItemPropertyValueDelegate : public PropertyValueDelegate
{
public:
    explicit GraphicsItemPropertyValueDelegate(const char *className);

    void getTypeNames(const NameGenerator *, SharedPtr<Object>, QList<QString> &) const override {}
    bool getPropertyValue(const NameGenerator *generator, const QString &name, SharedPtr<Object> object,
                          bool isObjectProperty, QString &value) const override;
    QList<QString> extraObjectProperties(SharedPtr<Object>) const override { return {}; }
};

// Matching of items against a real name; the scope properties are the
// lookup's.
bool matchesGraphicsItem(QGraphicsItem *item, QGraphicsView *view, const PropertyMap &properties);
SharedPtr<Object> findGraphicsItem(const QList<QGraphicsItem *> &items, const PropertyMap &properties,
                                   int &occurrence, QGraphicsView *view);
bool occurrenceOfItem(QGraphicsItem *item, QGraphicsView *view, const QList<QGraphicsItem *> &items,
                      const PropertyMap &properties, unsigned *count);
bool getContainerChildItems(SharedPtr<Object> container, QList<QGraphicsItem *> *items);
SharedPtr<Object> findEmbeddedWidget(ObjectHierarchyDelegate *qobjectDelegate, QGraphicsView *view, const QList<QGraphicsItem *> &items,
                                     const ObjectName &name);
QString nameForCursor(int shape);

// The graphics delegates of the object tree, for the registration rows.
void initGraphicsViewHierarchyDelegate();
void initGraphicsItemHierarchyDelegates(NameGenerator *generator);
void initGraphicsCastDelegate();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QGRAPHICSITEMDELEGATE_H
