#include "delegatefactory.h"
#include "extensionmanager.h"
#include "fakeguiobject.h"
#include "guiobjectclass.h"
#include "guiobjectdelegates.h"
#include "inspector.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "qthookfixture.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
struct FakeContainer : QtContainerInterface
{
    QObject *in = nullptr;
    QObject *container() const override { return in; }
};

using Node = FakeGUIObject<FakeTraversal, FakeProperties, FakeContainer>;

void registerClasses()
{
    QtHookFixture::registerOnce([] {
        QtClass::wrapClass(&QWidget::staticMetaObject);
        initQtGUIObject();
        new QtGUIObjectHierarchyDelegate;
        new QtGUIObjectInteractionDelegate;
        new GUIObjectComparisonDelegate(QString::fromLatin1(QtGUIObjectClassName));
        new GUIObjectGeometryDelegate(QString::fromLatin1(QtGUIObjectClassName));
    });
}

// A list of five "ListItem"s below one "ListView"; the items' texts are
// a to e.
struct Tree
{
    Tree()
    {
        view = new Node("ListView");
        held = GUIObjectPtr(view);
        for (const char *text : {"a", "b", "c", "d", "e"}) {
            auto *item = new Node("ListItem");
            item->up = view;
            item->addProperty(0, "text", text);
            items << item;
            view->below.push_back(GUIObjectPtr(item));
        }
    }
    GUIObjectPtr held;
    Node *view;
    QList<Node *> items;
};

ObjectHierarchyDelegate *hierarchy()
{
    return getDelegate<ObjectHierarchyDelegate>(qtGUIObjectClass());
}

InteractionDelegate *interaction()
{
    return getDelegate<InteractionDelegate>(qtGUIObjectClass());
}

GUIObject *dataOf(const SharedPtr<Object> &object)
{
    return object ? GUIObjectClass::unwrapGUIObject(object).object() : nullptr;
}

QStringList warnings(QtHookFixture &fixture, const char *text)
{
    QStringList found;
    for (const QByteArray &line : fixture.takeLog().split('\n')) {
        if (line.contains(text))
            found << QString::fromUtf8(line);
    }
    return found;
}
} // namespace

class tst_QtGUIObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerClasses(); }

    // Nothing loaded: every question of the adapter gets the neutral answer.
    void managerWithoutExtensions()
    {
        QtHookFixture fixture;
        QVERIFY(!ExtensionManager::initialized());
        ExtensionManager *manager = ExtensionManager::self();
        QVERIFY(ExtensionManager::initialized());
        QVERIFY(fixture.takeLog().contains("Loaded 0 out of 7"));
        QPushButton button;
        QEvent event(QEvent::User);
        QVERIFY(!manager->handlesEvent(&button, &event));
        manager->notifyPassiveEventListeners(&button, &event);
        QVERIFY(!manager->hasRegisteredChildAt(&QPushButton::staticMetaObject));
        QImage image;
        double scale = 3.0;
        QVERIFY(!manager->desktopImage(&image, &scale));
        QVERIFY(image.isNull());
        QCOMPARE(scale, 3.0);
        manager->flushEventQueue();
        manager->cleanup();
        manager->init();
        QVERIFY(!fixture.takeLog().contains("Read "));
    }

    void theClass()
    {
        const GUIObjectClass *cls = qtGUIObjectClass();
        QVERIFY(cls);
        QCOMPARE(cls->className(), QStringLiteral("QtGUIObject"));
        QCOMPARE(cls->nameSpace(), Inspector::self()->globalNamespace());
        QCOMPARE(cls->super()->className(), QStringLiteral("GUIObject"));
        QCOMPARE(cls->numMethods(), 0);
        QCOMPARE(cls->numProperties(), 0);
        const Tree tree;
        const SharedPtr<Object> item = wrapObject(GUIObjectPtr(tree.items[0]));
        QCOMPARE(item->className(), QStringLiteral("ListItem"));
        QCOMPARE(item->type()->super(), static_cast<const Class *>(cls));
        QCOMPARE(hierarchy(), getDelegate<ObjectHierarchyDelegate>(item->type()));
    }

    // The third of five is ListItem_2; the name finds it again.
    void namesAmongSiblings()
    {
        QtHookFixture fixture;
        const Tree tree;
        const SharedPtr<Object> view = wrapObject(tree.held);
        const SharedPtr<Object> third = wrapObject(GUIObjectPtr(tree.items[2]));
        QCOMPARE(third->name(), QStringLiteral("ListItem_2"));
        QCOMPARE(hierarchy()->numChildren(view), 5);
        QCOMPARE(dataOf(hierarchy()->childByName(view, QStringLiteral("ListItem_2"))), tree.items[2]);
        // Only the counter after the last "_" of the last part counts.
        QCOMPARE(dataOf(hierarchy()->childByName(view, QStringLiteral("x.Other_Thing_4"))), tree.items[4]);
        QCOMPARE(hierarchy()->children(view).size(), 5);
        QVERIFY(warnings(fixture, "TraversalInterface").isEmpty());
    }

    void noChild_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("Item_x") << QStringLiteral("Item_x") << -1;
        QTest::newRow("Item") << QStringLiteral("Item") << 5;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("dots only") << QStringLiteral("..") << 5;
        QTest::newRow("braced") << QStringLiteral("{type='ListItem'}") << -1;
        QTest::newRow("past the end") << QStringLiteral("ListItem_5") << 5;
    }

    void noChild()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        const Tree tree;
        const SharedPtr<Object> view = wrapObject(tree.held);
        QVERIFY(!hierarchy()->childByName(view, name));
        QVERIFY(!hierarchy()->child(view, index));
    }

    // The containing QObject comes before the traversal's parent.
    void parents()
    {
        const Tree tree;
        QWidget widget;
        const SharedPtr<Object> item = wrapObject(GUIObjectPtr(tree.items[1]));
        QCOMPARE(dataOf(hierarchy()->parent(item)), tree.view);
        tree.items[1]->in = &widget;
        QCOMPARE(retrieveQObject(hierarchy()->parent(item)), static_cast<QObject *>(&widget));
        QVERIFY(!hierarchy()->parent(wrapObject(tree.held)));
    }

    void namesWithoutTraversal()
    {
        QtHookFixture fixture;
        const SharedPtr<Object> lone = wrapObject(GUIObjectPtr(new FakeGUIObject<>("Lone")));
        QCOMPARE(lone->name(), QString());
        QCOMPARE(warnings(fixture, "Object Lone does not implement TraversalInterface!").size(), 1);

        auto *parent = new FakeGUIObject<>("Bare");
        const GUIObjectPtr keep(parent);
        auto *child = new Node("Orphan");
        child->up = parent;
        QCOMPARE(wrapObject(GUIObjectPtr(child))->name(), QString());
        QCOMPARE(warnings(fixture, "Parent of object Orphan does not implement TraversalInterface!").size(), 1);
    }

    // The parent lists other objects that are never the same: the base name.
    void sameAsNeverMatches()
    {
        QtHookFixture fixture;
        auto *view = new Node("ListView");
        const GUIObjectPtr keep(view);
        auto *item = new Node("ListItem");
        item->up = view;
        const GUIObjectPtr keepItem(item);
        view->below.push_back(GUIObjectPtr(new Node("ListItem")));
        view->below.push_back(GUIObjectPtr(new Node("ListItem")));
        QCOMPARE(wrapObject(keepItem)->name(), QStringLiteral("anonymous"));
        QCOMPARE(warnings(fixture, "Could not find object of type ListItem in its parent object. Is "
                                   "IdentityInterface::sameAs() implemented correctly?")
                     .size(),
                 1);
    }

    void multiPropertyLookup()
    {
        QtHookFixture fixture;
        const Tree tree;
        const SharedPtr<Object> view = wrapObject(tree.held);
        const ObjectName wanted(QStringLiteral("{type='ListItem' text='d'}"));
        QCOMPARE(dataOf(hierarchy()->objectByQualifiedName(view, wanted)), tree.items[3]);

        const ObjectName missing(QStringLiteral("{type='ListItem' text='zz'}"));
        QVERIFY(!hierarchy()->objectByQualifiedName(view, missing));
        QCOMPARE(Inspector::self()->unmatchedProperties().value(missing.qualifiedName()), QList<QString>({"text"}));
        QVERIFY(!hierarchy()->objectByQualifiedName(view, ObjectName(QStringLiteral("ListItem_1"))));
        QVERIFY(!hierarchy()->objectByQualifiedName(SharedPtr<Object>(), wanted));

        const SharedPtr<Object> lone = wrapObject(GUIObjectPtr(new FakeGUIObject<>("Lone")));
        QVERIFY(!hierarchy()->objectByQualifiedName(lone, wanted));
        QCOMPARE(warnings(fixture, "Object {type='ListItem' text='d'} does not implement TraversalInterface!").size(),
                 1);
    }

    // Each failed interaction leaves its own message as the last error.
    void interactions_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("call");
        QTest::newRow("click") << "click" << "GUIObjectProxy.click failed" << "click 2 1 0 1";
        QTest::newRow("click at") << "click at" << "GUIObjectProxy.click failed" << "click 3 4 2 1";
        QTest::newRow("double click") << "doubleClick" << "GUIObjectProxy.doubleclick failed"
                                      << "doubleclick 2 1 0 1";
        QTest::newRow("double click at") << "doubleClick at" << "GUIObjectProxy.doubleclick failed"
                                         << "doubleclick 3 4 2 1";
        QTest::newRow("context menu") << "openContextMenu" << "GUIObjectProxy.openContextMenu failed"
                                      << "click 3 4 2 4";
    }

    void interactions()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        QFETCH(QString, call);
        const auto run = [&](const SharedPtr<Object> &object) {
            InteractionDelegate *d = interaction();
            if (operation == QLatin1String("click"))
                return d->click(object);
            if (operation == QLatin1String("click at"))
                return d->click(object, 3, 4, 1, 2);
            if (operation == QLatin1String("doubleClick"))
                return d->doubleClick(object);
            if (operation == QLatin1String("doubleClick at"))
                return d->doubleClick(object, 3, 4, 1, 2);
            return d->openContextMenu(object, 3, 4, 2);
        };
        auto *ready = new FakeGUIObject<FakeGeometry, FakeInteraction>("Clickable");
        const SharedPtr<Object> readyObject = wrapObject(GUIObjectPtr(ready));
        Inspector::self()->setError(QString());
        QVERIFY(run(readyObject));
        QCOMPARE(ready->calls, QStringList{call});
        QCOMPARE(Inspector::self()->lastError(), QString());

        auto *notReady = new FakeGUIObject<FakeGeometry, FakeInteraction, FakeNotReady>("Waiting");
        const GUIObjectPtr keep(notReady);
        QVERIFY(!run(wrapObject(keep)));
        QCOMPARE(Inspector::self()->lastError(), failure);
        QVERIFY(notReady->calls.isEmpty());
    }

    void refusedInteractions()
    {
        const SharedPtr<Object> ready = wrapObject(GUIObjectPtr(new FakeGUIObject<FakeInteraction>("Typed")));
        QVERIFY(!interaction()->ensureReady(ready).isError());
        const SharedPtr<Object> waiting = wrapObject(GUIObjectPtr(new FakeGUIObject<FakeNotReady>("Typed")));
        QCOMPARE(interaction()->ensureReady(waiting).errorMessage(), QStringLiteral("GUIObject not ready"));
        QCOMPARE(interaction()->setFocus(ready).errorMessage(), QStringLiteral("Cannot set focus on an object of type Typed"));
        QCOMPARE(interaction()->typeText(ready, QStringLiteral("x")).errorMessage(),
                 QStringLiteral("Cannot type on an object of type Typed"));
    }
};

QTEST_MAIN(tst_QtGUIObject)
#include "tst_qtguiobject.moc"
