// Graphics scenes for scripts: items in the object tree, their names and
// real names, properties, input, geometry and grabs, on shown views.

#include "class.h"
#include "delegatefactory.h"
#include "finputevents.h"
#include "geometrydelegate.h"
#include "globalclass.h"
#include "grabwindow.h"
#include "graphicsscenefixture.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "objecthierarchydelegate.h"
#include "property.h"
#include "qtarguments.h"
#include "propertydeclaration.h"
#include "qgraphicsitemdelegate.h"
#include "qgraphicsitemextension.h"
#include "qgraphicsitemgeometrydelegate.h"
#include "qgraphicsviewgeometrydelegate.h"
#include "qobjectwrapper.h"
#include "qstringdelegates.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qwidgetgeometrydelegate.h"
#include "runnerglobalcall.h"
#include "topleveldelegate.h"
#include "wexelqtwrapper.h"
#include "windowdelegates.h"
#include "wrapvalue.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QGraphicsWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Both types list the same real identifiers, so a generated name has the shape {container=...
// type='...' visible='...'}, with an occurrence added when the first three don't single out the
// item. occurrencesCountEveryVisit compares one such name character by character, so changing a
// property here changes the text expected there.
const QByteArray Descriptors =
    "<objectdescriptors>"
    "<descriptor><type name=\"QGraphicsItem\"/><realidentifiers><property>type</property>"
    "<object>container</object><property>visible</property></realidentifiers></descriptor>"
    "<descriptor><type name=\"QGraphicsObject\"/><realidentifiers><property>type</property>"
    "<object>container</object><property>visible</property></realidentifiers></descriptor>"
    "</objectdescriptors>";

// The name given to the shown view through setKnownObjectName. Generated item names repeat it
// verbatim as their container, and the lookup below resolves it by the widget's objectName, so it
// has to stay equal to the objectName of the view.
const QString ViewName = QStringLiteral("{objectName='view'}");

// One generator serves the whole run. registerGraphics fills it with Descriptors and hands its
// address to the hierarchy delegates, so it has to outlive that function, which the function-local
// static ensures. generatedValues asks the same instance for its values.
DelegateNameGeneratorStandIn &generator()
{
    static DelegateNameGeneratorStandIn g;
    return g;
}

// STAND-IN for the QObject tree's lookup of multi-property names: a name
// with a container is looked up below the container's own delegate, and
// {objectName='...'} is the widget of that name.
class ContainerLookupStandIn : public ObjectHierarchyDelegate
{
public:
    // The wrapped delegate is kept as a plain pointer and is not deleted here. The tree calls
    // below pass straight through to it, so the name lookup is what changes.
    explicit ContainerLookupStandIn(ObjectHierarchyDelegate *real)
        : ObjectHierarchyDelegate(QStringLiteral("ContainerLookupStandIn")), m_real(real)
    {
    }
    int numChildren(SharedPtr<Object> o) override { return m_real->numChildren(o); }
    SharedPtr<Object> child(SharedPtr<Object> o, int i) override { return m_real->child(o, i); }
    SharedPtr<Object> childByName(SharedPtr<Object> o, const QString &n) override { return m_real->childByName(o, n); }
    QString name(SharedPtr<Object> o) override { return m_real->name(o); }
    QString qualifiedName(SharedPtr<Object> o) override { return m_real->qualifiedName(o); }
    int wrapperType() override { return 5; }
    // There are three ways through. A name without a container but with an objectName is searched
    // among the widgets, one with neither goes to the real delegate, and one with a container is
    // split in two. For {container={objectName='view'} type='QGraphicsRectItem'} the view is found
    // first, and {type='QGraphicsRectItem'} is then looked up below it.
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override
    {
        const QString container = name.property(QStringLiteral("container")).stringValue();
        const QString objectName = name.property(QStringLiteral("objectName")).stringValue();
        // The objectName alone decides here; a type or other property in the same name is not
        // compared. The first widget with the name wins, so two live widgets must not share one,
        // which is why tests with a second view pass a different name for it.
        if (container.isEmpty() && !objectName.isEmpty()) {
            const QWidgetList widgets = QApplication::allWidgets();
            for (QWidget *widget : widgets) {
                if (widget->objectName() == objectName)
                    return wrapAndRegisterQObject(widget);
            }
        }
        // Reached by names without an objectName, and also by an objectName that no live widget
        // carries.
        if (container.isEmpty())
            return m_real->objectByQualifiedName(object, name);
        // The container's value is itself a complete name in braces. If it finds nothing the whole
        // lookup gives null; there is no second try below the object passed in.
        const SharedPtr<Object> found = Application::self()->findObject(container);
        if (!found)
            return SharedPtr<Object>();
        ObjectName rest = name;
        // Removed from a copy, so the caller's name keeps its container. If the property stayed
        // and the container's delegate were this class, the call below would take the container
        // branch again with the same name and never end.
        rest.removeProperty(QStringLiteral("container"));
        // The delegate is chosen by the type of the object found, so a view and an item each
        // search their own children. A type without a hierarchy delegate ends the lookup with
        // null.
        ObjectHierarchyDelegate *below = getDelegate<ObjectHierarchyDelegate>(found->type());
        return below ? below->objectByQualifiedName(found, rest) : SharedPtr<Object>();
    }

private:
    ObjectHierarchyDelegate *m_real;
};

// Registers the classes and delegates that every test relies on, in an order that matters: the
// tree delegates exist before they are wrapped, and the descriptors are parsed before the
// generator is passed on. The delegates created with new are not kept here; the tests reach them
// through getDelegate by type.
void registerGraphics()
{
    wexelqtwrapper_init();
    for (const QMetaObject *meta :
         {&QObject::staticMetaObject, &QWidget::staticMetaObject, &QWindow::staticMetaObject,
          &QGraphicsObject::staticMetaObject, &QGraphicsWidget::staticMetaObject,
          &QGraphicsProxyWidget::staticMetaObject, &QGraphicsScene::staticMetaObject})
        QtClass::wrapClass(meta);
    initQObjectTreeDelegates();
    new QStringConversionDelegate;
    auto *lookup = new ContainerLookupStandIn(Application::s_qobjectDelegate);
    Application::s_qobjectDelegate = lookup;
    Inspector::self()->numObjects(); // the top-level list exists from here on
    Inspector::self()->addTopLevelHierarchyDelegate(lookup);
    new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
    initWindowDelegates();
    initGraphicsViewGeometryDelegate();
    initGraphicsItemGeometryDelegates({"QGraphicsItem", "QGraphicsTextItem", "QGraphicsWidget", "QGraphicsObject"});
    for (const char *name : {"QGraphicsItem", "QGraphicsTextItem", "QGraphicsWidget", "QGraphicsObject"})
        new GraphicsItemInteractionDelegate(QString::fromLatin1(name));
    // Proxies get an interaction delegate of their own instead of the general item one; refusals
    // checks that the two differ and that their messages do too.
    new QGraphicsProxyWidgetInteractionDelegate;
    // The same property set is registered under both names because a graphics object is wrapped by
    // its QObject class, not by the plain item class. Without the second line a CustomObject would
    // lack properties such as userType.
    new QGraphicsItemStaticPropertyDelegate(QStringLiteral("QGraphicsItem"));
    new QGraphicsItemStaticPropertyDelegate(QStringLiteral("QGraphicsObject"));
    new QAbstractGraphicsShapeItemStaticPropertyDelegate(QStringLiteral("QAbstractGraphicsShapeItem"));
    new QGraphicsWidgetStaticPropertyDelegate(QStringLiteral("QGraphicsWidget"));
    initGraphicsShapeStaticPropertyDelegates();
    initGraphicsViewHierarchyDelegate();
    // On failure QVERIFY returns from this function, so the hierarchy delegates are not set up
    // with a generator that has no descriptors.
    QVERIFY(generator().parseMarkup(Descriptors));
    initGraphicsItemHierarchyDelegates(&generator());
    initGraphicsCastDelegate();
}

// A null object gives a null delegate instead of a crash, so callers can look up first and check
// once. The lookup goes by the object's wrapped type, which decides whether the item, the proxy or
// the view delegate answers.
template<typename D>
D *delegateFor(const SharedPtr<Object> &object)
{
    return object ? getDelegate<D>(object->type()) : nullptr;
}

QPointF centreOf(const QRectF &r)
{
    return r.center();
}

bool near(const QPointF &a, const QPointF &b, qreal d = 1.5)
{
    return qAbs(a.x() - b.x()) <= d && qAbs(a.y() - b.y()) <= d;
}

// mkpath also creates missing parents and succeeds when the directory is already there, so
// repeated runs write into the same place and replace pictures of the same name.
QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Has Q_OBJECT so that its meta-object reports its own class name, which the type name tests
// expect. It leaves type() alone, so the value is the base's UserType and its userType comes out
// as 0.
class CustomObject : public QGraphicsObject
{
    Q_OBJECT
public:
    QRectF boundingRect() const override { return QRectF(0, 0, 20, 20); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// An item without a QObject part, so nothing but type() tells what it is, and its type name falls
// back to QGraphicsItem. The default of UserType + 7 makes the userType property 7, as properties
// checks.
class PlainItem : public QGraphicsItem
{
public:
    explicit PlainItem(int type = UserType + 7) : m_type(type) {}
    int type() const override { return m_type; }
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    int m_type;
};

} // namespace

// Tests that need the hook open a QtHookFixture, build a scene, show it in a SceneView and then
// put questions to wrappers of its items through the registered delegates. Locals are declared in
// that order on purpose: destruction runs backwards, so the view goes before its scene and the
// fixture goes last. A QVERIFY or QCOMPARE that fails returns from the slot at once, which still
// runs those destructors.
class tst_GraphicsItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others, so the delegates are in place by the time the
    // first one looks them up.
    void initTestCase() { QtHookFixture::registerOnce([] { registerGraphics(); }); }

    void typeNames_data();
    void typeNames();
    void objectsOfItems();
    void treeBelowViewAndItems();
    void namesAndChildByName();
    void twoViews();
    void generatedValues_data();
    void generatedValues();
    void realNames_data();
    void realNames();
    void occurrencesCountEveryVisit();
    void unknownContainer();
    void properties();
    void textProperties();
    void clicksAndDrags();
    void refusals();
    void mouseEventState_data();
    void mouseEventState();
    void geometry();
    void grabs_data();
    void grabs();
    void grabRefusals();
    void rotatedViewFindsEmbeddedChild();
    void focusProxyIsEmbeddedLineEdit();
    void itemInfoForRecorder();
    void deadItemsAndViews();
    void windowGrabIsPicture();
    void throughTheHook();
};

// Kinds 2 to 10 are the numbers that QGraphicsItem::type() returns for Qt's own items. 8, the text
// item, is left out because it is a graphics object and is covered elsewhere. 100 and 101 are this
// test's own numbers.
void tst_GraphicsItems::typeNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("path") << 2 << "QGraphicsPathItem";
    QTest::newRow("rect") << 3 << "QGraphicsRectItem";
    QTest::newRow("ellipse") << 4 << "QGraphicsEllipseItem";
    QTest::newRow("polygon") << 5 << "QGraphicsPolygonItem";
    QTest::newRow("line") << 6 << "QGraphicsLineItem";
    QTest::newRow("pixmap") << 7 << "QGraphicsPixmapItem";
    QTest::newRow("simple text") << 9 << "QGraphicsSimpleTextItem";
    QTest::newRow("group") << 10 << "QGraphicsItemGroup";
    QTest::newRow("graphics object") << 100 << "CustomObject";
    QTest::newRow("plain user item") << 101 << "QGraphicsItem";
}

void tst_GraphicsItems::typeNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    std::unique_ptr<QGraphicsItem> item;
    switch (kind) {
    case 2: item.reset(new QGraphicsPathItem); break;
    case 3: item.reset(new QGraphicsRectItem); break;
    case 4: item.reset(new QGraphicsEllipseItem); break;
    case 5: item.reset(new QGraphicsPolygonItem); break;
    case 6: item.reset(new QGraphicsLineItem); break;
    case 7: item.reset(new QGraphicsPixmapItem); break;
    case 9: item.reset(new QGraphicsSimpleTextItem); break;
    case 10: item.reset(new QGraphicsItemGroup); break;
    case 100: item.reset(new CustomObject); break;
    // Takes 101, and would take any other number without a case, so a new row needs a case of its
    // own to test anything but PlainItem.
    default: item.reset(new PlainItem); break;
    }
    // Asks about an item that is in no scene and has no wrapper: the name comes from the item
    // alone.
    QCOMPARE(graphicsItemTypeName(item.get()), name);
}

void tst_GraphicsItems::objectsOfItems()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 40, 20);
    auto *text = scene.addText(QStringLiteral("hello"));
    SceneView shown(&scene);
    QVERIFY(shown.show());

    const SharedPtr<Object> rectObject = wrapGraphicsItem(rect, shown.view.get());
    QCOMPARE(rectObject->className(), QStringLiteral("QGraphicsRectItem"));
    // A plain item is referred to by pointer, not copied into the wrapper, which the next check
    // confirms by getting the same address back.
    QVERIFY(rectObject->objectAttribute().isPointer());
    QCOMPARE(retrieveQGraphicsItem(rectObject), static_cast<QGraphicsItem *>(rect));

    // A graphics object is its registered wrapper, with the view attached.
    const SharedPtr<Object> textObject = wrapGraphicsItem(text, shown.view.get());
    QCOMPARE(textObject.data(), wrapAndRegisterQObject(text).data());
    QCOMPARE(textObject->className(), QStringLiteral("QGraphicsTextItem"));
    // QGraphicsItem is not the first base of a text item, so its item part lies at another address
    // than its QObject part. The comparison fails if the wrapper's QObject pointer is
    // reinterpreted instead of converted.
    QCOMPARE(retrieveQGraphicsItem(textObject), static_cast<QGraphicsItem *>(text));
    QGraphicsItem *item;
    QGraphicsView *view;
    // Both results come back through the out parameters. The view was never stored in the text
    // item itself; it is found through what wrapGraphicsItem attached to the registered wrapper.
    QVERIFY(unwrapGraphicsItemAndView(textObject, &item, &view));
    QCOMPARE(view, shown.view.get());

    // The cast gives a plain item object for the graphics object.
    auto *cast = delegateFor<CastDelegate>(rectObject);
    QVERIFY(cast);
    // The cast works in one direction, from graphics object types to the plain item type. A rect
    // is already an item, so it is not accepted as a source, and the text item's type is not
    // accepted as a target.
    QVERIFY(cast->canCastFrom(textObject->type()));
    QVERIFY(!cast->canCastFrom(rectObject->type()));
    QVERIFY(!cast->canCastTo(textObject->type()));
    // The result still points at the same text item but is typed QGraphicsItem, so the more
    // specific class name is lost by casting.
    const SharedPtr<Object> plain = cast->castFrom(textObject, textObject->type());
    QCOMPARE(plain->className(), QStringLiteral("QGraphicsItem"));
    QCOMPARE(retrieveQGraphicsItem(plain), static_cast<QGraphicsItem *>(text));
}

void tst_GraphicsItems::treeBelowViewAndItems()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *group = new QGraphicsItemGroup;
    scene.addItem(group);
    auto *inner = new QGraphicsRectItem(0, 0, 10, 10, group);
    auto *ellipse = scene.addEllipse(50, 50, 30, 30);
    auto *proxy = scene.addWidget(new QLineEdit);
    auto *empty = new QGraphicsProxyWidget;
    scene.addItem(empty);
    auto *under = new QGraphicsRectItem(0, 0, 5, 5, proxy);
    SceneView shown(&scene);
    // Makes sure the view has a QObject child that is neither the viewport nor an item, so that
    // the offset computed below is tested with mixed children.
    new QObject(shown.view.get()); // one QObject child besides the viewport
    QVERIFY(shown.show());
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(shown.view.get());
    QCOMPARE(viewObject->type(), Inspector::self()->type(QStringLiteral("QGraphicsView")));

    // The view's QObject children first, then the scene's root items.
    const int own = viewObject->numChildren() - 4;
    // The 4 taken off above are the root items group, ellipse, proxy and empty. The rects inside
    // the group and under the proxy are children of items and don't count at this level.
    QVERIFY(own >= 1);
    QList<QGraphicsItem *> roots;
    for (int i = own; i < viewObject->numChildren(); ++i)
        roots.append(retrieveQGraphicsItem(viewObject->child(i)));
    // Compares the order as well as the contents, since script code addresses children by index.
    QCOMPARE(roots, GraphicsViewHierarchyDelegate::rootItems(shown.view.get()));
    QVERIFY(roots.contains(group) && roots.contains(ellipse) && roots.contains(proxy) && roots.contains(empty));
    // Indexes run from 0 to numChildren() - 1. The count itself is one past the end and gives
    // null.
    QVERIFY(!viewObject->child(viewObject->numChildren()));

    const SharedPtr<Object> groupObject = wrapGraphicsItem(group, shown.view.get());
    QCOMPARE(groupObject->numChildren(), 1);
    QCOMPARE(retrieveQGraphicsItem(groupObject->child(0)), static_cast<QGraphicsItem *>(inner));
    QVERIFY(!groupObject->child(1));
    QVERIFY(!groupObject->child(-1));

    // A proxy: its child items, then its widget carrying view and proxy.
    const SharedPtr<Object> proxyObject = wrapGraphicsItem(proxy, shown.view.get());
    // One child item plus the embedded widget. The widget comes after the items, so its index
    // moves when a child item is added to the proxy.
    QCOMPARE(proxyObject->numChildren(), 2);
    QCOMPARE(retrieveQGraphicsItem(proxyObject->child(0)), static_cast<QGraphicsItem *>(under));
    const SharedPtr<Object> widget = proxyObject->child(1);
    QCOMPARE(retrieveQObject(widget), proxy->widget());
    // An embedded widget is an ordinary QWidget that doesn't tell a caller which view it is seen
    // through. The user data supplies that, and its type has to be checked with dynamic_cast
    // before use.
    auto *data = dynamic_cast<EmbeddedWidgetData *>(widget->userData());
    QVERIFY(data);
    QCOMPARE(data->view.data(), shown.view.get());
    QCOMPARE(data->proxy.data(), proxy);

    const SharedPtr<Object> emptyObject = wrapGraphicsItem(empty, shown.view.get());
    // A proxy that holds no widget must not count one: without child items either, it has 0
    // children.
    QCOMPARE(emptyObject->numChildren(), 0);
    QVERIFY(!emptyObject->child(0));
}

void tst_GraphicsItems::namesAndChildByName()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *first = scene.addRect(0, 0, 10, 10);
    auto *child = new QGraphicsEllipseItem(0, 0, 5, 5, first);
    scene.addRect(20, 0, 10, 10);
    auto *proxy = scene.addWidget(new QLineEdit);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    QGraphicsView *view = shown.view.get();
    const QList<QGraphicsItem *> items = GraphicsViewHierarchyDelegate::sceneItems(&scene);
    // The indexes used below rest on this count: 4 items, the child included, give valid numbers 0
    // to 3.
    QCOMPARE(items.size(), 4);

    const SharedPtr<Object> firstObject = wrapGraphicsItem(first, view);
    QCOMPARE(firstObject->name(), QStringLiteral("QGraphicsRectItem_%1").arg(items.indexOf(first)));
    QCOMPARE(wrapGraphicsItem(child, view)->name(), QStringLiteral("QGraphicsEllipseItem_%1").arg(items.indexOf(child)));

    // The number after the last underscore indexes all scene items.
    const SharedPtr<Object> third = firstObject->childByName(QStringLiteral("any_thing_3"));
    QCOMPARE(retrieveQGraphicsItem(third), items.at(3));
    // Three ways to miss: the part after the underscore is not a number, 4 is one past the last
    // index 3, and there is no underscore at all. Each gives null.
    QVERIFY(!firstObject->childByName(QStringLiteral("QGraphicsRectItem_x")));
    QVERIFY(!firstObject->childByName(QStringLiteral("QGraphicsRectItem_4")));
    QVERIFY(!firstObject->childByName(QStringLiteral("nounderscore")));
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(view);
    // The view reads the trailing number in the same way as an item does, and the part before it
    // need not match the type.
    QCOMPARE(retrieveQGraphicsItem(viewObject->childByName(QStringLiteral("Item_2"))), items.at(2));
    QVERIFY(!viewObject->childByName(QStringLiteral("Item_x")));

    // Below a proxy the embedded widget's own name wins over the number.
    const SharedPtr<Object> proxyObject = wrapGraphicsItem(proxy, view);
    // The line edit's proxy has no child items here, so child 0 is the embedded widget.
    const QString widgetName = proxyObject->child(0)->name();
    QVERIFY2(widgetName.contains(QLatin1Char('_')) || !widgetName.isEmpty(), qPrintable(widgetName));
    const SharedPtr<Object> byName = proxyObject->childByName(widgetName);
    QCOMPARE(retrieveQObject(byName), proxy->widget());

    // An item of another scene gets -1.
    QGraphicsScene other;
    // The stranger is wrapped with the first scene's view on purpose. It is looked for in that
    // scene's items, where it doesn't occur, and the index of a missing entry is -1.
    auto *stranger = other.addRect(0, 0, 5, 5);
    SceneView otherView(&other, QStringLiteral("otherView"));
    QVERIFY(otherView.show());
    QCOMPARE(wrapGraphicsItem(stranger, view)->name(), QStringLiteral("QGraphicsRectItem_-1"));
}

void tst_GraphicsItems::twoViews()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 10, 10);
    new QGraphicsRectItem(0, 0, 2, 2, rect);
    auto *text = scene.addText(QStringLiteral("two"));
    SceneView one(&scene);
    SceneView two(&scene, QStringLiteral("second"));
    QVERIFY(one.show() && two.show());

    // Two views show the scene and none is passed, so the wrapper has no view. Names and children
    // depend on one: the child rect is not counted and both names are empty, while the same item
    // wrapped with a view has 1 child and a name.
    const SharedPtr<Object> without = wrapGraphicsItem(rect, nullptr);
    QCOMPARE(without->numChildren(), 0);
    QCOMPARE(without->name(), QString());
    QCOMPARE(without->qualifiedName(), QString());
    const SharedPtr<Object> with = wrapGraphicsItem(rect, one.view.get());
    QCOMPARE(with->numChildren(), 1);
    QVERIFY(!with->name().isEmpty());

    // The graphics object has a view only through its user data.
    const SharedPtr<Object> textObject = wrapAndRegisterQObject(text);
    // The wrapper of a QObject is shared, as objectsOfItems checks, so a view attached earlier
    // would still be there. The data is freed and the pointer cleared so that the cast really
    // finds none; deleting a null pointer does nothing.
    delete textObject->userData();
    textObject->setUserData(nullptr);
    auto *cast = getDelegate<CastDelegate>(Inspector::self()->type(QStringLiteral("QGraphicsItem")));
    const SharedPtr<Object> nullItem = cast->castFrom(textObject, textObject->type());
    // A failed cast still gives an object, a null one of class QGraphicsItem. Callers therefore
    // have to ask isNull() and can't go by the pointer alone.
    QVERIFY(nullItem->isNull());
    QCOMPARE(nullItem->className(), QStringLiteral("QGraphicsItem"));

    auto *input = delegateFor<InteractionDelegate>(without);
    // The input calls refuse in different ways when there is no view: mousePress, typeText and
    // ensureReady return a result with a message, while click, dragItemBy and openContextMenu
    // return false.
    const FunctionCallResult<void> press = input->mousePress(without, 1, 1, 1, 0, true);
    QCOMPARE(press.errorMessage(), QStringLiteral("GraphicsItem not found or not displayed in any view"));
    QVERIFY(!input->click(without));
    QVERIFY(!input->click(without, 1, 1, 1, 0));
    QVERIFY(!input->dragItemBy(without, 1, 1, 5, 5, 1, 0));
    QCOMPARE(input->typeText(without, QStringLiteral("x")).errorMessage(),
             QStringLiteral("GraphicsItem not found or not displayed in any view"));
    QCOMPARE(input->ensureReady(without).errorMessage(), QStringLiteral("Invalid graphics item object"));
    QVERIFY(!input->openContextMenu(without, 1, 1, 0));
    // lastError is shared by all calls, so it has to be read before the next one that may set it.
    // The message names the type of the wrapped item, not the plain base type.
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("openContextMenu: Invalid object of type QGraphicsRectItem"));
}

namespace {

// kind: 0 rect (dashed red pen 3 wide, solid blue brush, at 12.5), 1 custom
// object, 2 pixmap, 3 editable text item.
struct NamedScene
{
    // The expected texts in both data tables are derived from these settings. 12.5 is exact in
    // binary, so it prints as 12.5 without rounding noise. The scene owns the items added to it
    // and deletes them, so the raw pointers below are valid as long as the struct lives.
    NamedScene()
    {
        rect = scene.addRect(0, 0, 10, 10, QPen(QColor(255, 0, 0), 3, Qt::DashLine), QBrush(QColor(0, 0, 255)));
        rect->setX(12.5);
        rect->setZValue(2);
        rect->setCursor(Qt::PointingHandCursor);
        rect->setToolTip(QStringLiteral("tip"));
        custom = new CustomObject;
        scene.addItem(custom);
        pixmap = scene.addPixmap(QPixmap(4, 4));
        text = scene.addText(QStringLiteral("words"));
        // A text item from addText can't be edited by default, as textProperties checks; this flag
        // is what makes editable read yes.
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
    }
    // The array order is the meaning of kind in the data tables. The index is not checked, so it
    // has to stay within 0 to 3.
    QGraphicsItem *item(int kind) const
    {
        QGraphicsItem *items[] = {rect, custom, pixmap, text};
        return items[kind];
    }
    QGraphicsScene scene;
    QGraphicsRectItem *rect;
    CustomObject *custom;
    QGraphicsPixmapItem *pixmap;
    QGraphicsTextItem *text;
};

} // namespace

void tst_GraphicsItems::generatedValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << 0 << "type" << "QGraphicsRectItem";
    // userType is type() minus UserType, with -1 standing for Qt's own items, whose numbers lie
    // below UserType. A rect's type is 3, so it gives -1.
    QTest::newRow("user type") << 0 << "userType" << "-1";
    QTest::newRow("dashed pen has a width") << 0 << "lineWidth" << "3";
    QTest::newRow("pen with a solid brush has a colour") << 0 << "lineColor" << "#ff0000";
    QTest::newRow("solid fill") << 0 << "fillColor" << "#0000ff";
    QTest::newRow("cursor") << 0 << "cursor" << "PointingHand";
    QTest::newRow("not movable") << 0 << "movable" << "no";
    QTest::newRow("tool tip") << 0 << "toolTip" << "tip";
    QTest::newRow("x from the script property") << 0 << "x" << "12.5";
    // QString() is a null string and says that the item has no such property. The row for text on
    // a CustomObject expects an empty string that is not null, and generatedValues tells the two
    // apart.
    QTest::newRow("no pen: no width") << 2 << "lineWidth" << QString();
    QTest::newRow("no brush: no fill") << 2 << "fillColor" << QString();
    QTest::newRow("editable text") << 3 << "editable" << "yes";
    QTest::newRow("text item text") << 3 << "text" << "words";
    QTest::newRow("graphics object type") << 1 << "type" << "CustomObject";
    QTest::newRow("object without the property") << 1 << "text" << "";
    // The name is not set by NamedScene; generatedValues assigns it before it wraps the item.
    QTest::newRow("object property") << 1 << "objectName" << "custom";
}

void tst_GraphicsItems::generatedValues()
{
    QFETCH(int, kind);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QtHookFixture fixture;
    NamedScene named;
    named.custom->setObjectName(QStringLiteral("custom"));
    SceneView shown(&named.scene);
    QVERIFY(shown.show());
    const QString actual =
        generator().getPropertyValue(property, wrapGraphicsItem(named.item(kind), shown.view.get()), false);
    // Comparing two QStrings treats null and empty as equal, so the null state is compared on its
    // own first. Without this the rows for a missing pen or brush would also pass on an empty
    // text.
    QCOMPARE(actual.isNull(), value.isNull());
    QCOMPARE(actual, value);
}

// The last column is the property noted as unmatched. It is empty when the name matches, and also
// for those mismatches that are not recorded, such as text or editable asked of a rect.
void tst_GraphicsItems::realNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("recorded");
    // kind as in NamedScene
    QTest::newRow("object type matches any graphics object") << 1 << "{type='QGraphicsObject'}" << true << "";
    // The type check looks at the wrapped type name, not at C++ inheritance: a rect matches
    // QGraphicsRectItem and fails for QGraphicsItem, although it derives from it. A CustomObject
    // does match its base QGraphicsObject.
    QTest::newRow("rect is its own type") << 0 << "{type='QGraphicsRectItem'}" << true << "";
    QTest::newRow("rect is not a plain item by type") << 0 << "{type='QGraphicsItem'}" << false << "type";
    QTest::newRow("dashed pen, solid brush: colour") << 0 << "{lineColor='#ff0000'}" << true << "";
    QTest::newRow("line width 3") << 0 << "{lineWidth='3'}" << true << "";
    QTest::newRow("fill colour") << 0 << "{fillColor='#0000ff'}" << true << "";
    QTest::newRow("fill colour wildcard") << 0 << "{fillColor?='#0000*'}" << true << "";
    // A pixmap item is matched against a default pen whose style is NoPen.
    QTest::newRow("pixmap default pen colour") << 2 << "{lineColor='#000000'}" << true << "";
    // A default QPen has the colour black and width 1, and these rows match against those values.
    // The generator gives null for the same pixmap's width, so a property that can be matched
    // isn't always one that is written into names.
    QTest::newRow("pixmap default pen width") << 2 << "{lineWidth='1'}" << true << "";
    QTest::newRow("pixmap other pen width") << 2 << "{lineWidth='0'}" << false << "lineWidth";
    QTest::newRow("visible maybe passes") << 0 << "{visible='maybe'}" << true << "";
    QTest::newRow("visible no fails") << 0 << "{visible='no'}" << false << "visible";
    QTest::newRow("editable never for a rect, not recorded") << 0 << "{editable='no'}" << false << "";
    QTest::newRow("editable text item") << 3 << "{editable='yes'}" << true << "";
    QTest::newRow("x exact") << 0 << "{x='12.5'}" << true << "";
    // Values are compared as text: 12.50 is the same number as 12.5 but a different string, so it
    // fails and x is recorded.
    QTest::newRow("x other text") << 0 << "{x='12.50'}" << false << "x";
    QTest::newRow("user type") << 0 << "{userType='-1'}" << true << "";
    QTest::newRow("cursor") << 0 << "{cursor='PointingHand'}" << true << "";
    QTest::newRow("tool tip regex") << 0 << "{toolTip~='^ti.'}" << true << "";
    QTest::newRow("text of rect not recorded") << 0 << "{text='a'}" << false << "";
    QTest::newRow("text item text") << 3 << "{text='words'}" << true << "";
    QTest::newRow("script property") << 0 << "{zValue='2'}" << true << "";
    QTest::newRow("missing script property") << 0 << "{nosuch='1'}" << false << "nosuch";
}

void tst_GraphicsItems::realNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QFETCH(QString, recorded);
    QtHookFixture fixture;
    NamedScene named;
    SceneView shown(&named.scene);
    QVERIFY(shown.show());
    QGraphicsItem *items[] = {named.item(0), named.item(1), named.item(2), named.item(3)};

    const ObjectName parsed(name);
    QVERIFY(parsed.isValid());
    const QString key = qualifiedNameFromProperties(parsed.properties());
    // Unmatched properties are kept in the Inspector under the text of the name, which outlasts
    // one data row. Clearing the entry first keeps a result left under the same name from being
    // read as this row's.
    Inspector::self()->setUnmatchedProperties(key, {});
    QCOMPARE(matchesGraphicsItem(items[kind], shown.view.get(), parsed.properties()), matches);
    const QList<QString> unmatched = Inspector::self()->unmatchedProperties().value(key);
    // The last entry is taken as the one that decided the mismatch. An absent key gives an empty
    // list, which counts as nothing recorded.
    QCOMPARE(unmatched.isEmpty() ? QString() : unmatched.last(), recorded);
}

void tst_GraphicsItems::occurrencesCountEveryVisit()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *r1 = scene.addRect(0, 0, 30, 30);
    auto *child = new QGraphicsRectItem(0, 0, 10, 10, r1);
    auto *r2 = scene.addRect(50, 0, 30, 30);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    QGraphicsView *view = shown.view.get();
    // The name is set before any item name is generated, so the container part is a text known in
    // advance instead of one derived from the view.
    ObjectHierarchyDelegateBase::setKnownObjectName(wrapAndRegisterQObject(view), ViewName);
    // The occurrence numbers below assume this order. If Qt listed the items differently, this
    // check would fail here instead of leaving a puzzling number further down.
    QCOMPARE(GraphicsViewHierarchyDelegate::sceneItems(&scene),
             (QList<QGraphicsItem *>{r1, child, r2}));

    // R1, the child through R1, the child as a scene item, R2.
    const QString r2Name = wrapGraphicsItem(r2, view)->qualifiedName();
    const ObjectName r2Parsed(r2Name);
    QVERIFY2(r2Parsed.property(QStringLiteral("occurrence")).stringValue() == QLatin1String("4"),
             qPrintable(r2Name + QLatin1Char('\n') + QString::fromUtf8(fixture.takeLog())));
    QCOMPARE(r2Parsed.property(QStringLiteral("container")).stringValue(), ViewName);
    QCOMPARE(r2Parsed.property(QStringLiteral("type")).stringValue(), QStringLiteral("QGraphicsRectItem"));
    // R1 is met first in the walk, so the three descriptor properties are enough and no occurrence
    // is written.
    QCOMPARE(wrapGraphicsItem(r1, view)->qualifiedName(),
             QStringLiteral("{container={objectName='view'} type='QGraphicsRectItem' visible='yes'}"));

    // The child is named in R1, where it is the only one.
    const ObjectName childName(wrapGraphicsItem(child, view)->qualifiedName());
    QVERIFY(childName.property(QStringLiteral("occurrence")).stringValue().isEmpty());
    QCOMPARE(childName.property(QStringLiteral("container")).stringValue(), wrapGraphicsItem(r1, view)->qualifiedName());

    // Looked up below the view, occurrence 3 is the child, 4 is R2.
    auto *viewDelegate = delegateFor<ObjectHierarchyDelegate>(wrapAndRegisterQObject(view));
    // Built from R2's own name. The container goes because the search starts at the view's
    // delegate directly and not through the container lookup; the occurrence changes from 4 to 3.
    // The rest stays, so a different result can come from the count alone.
    PropertyMap properties = r2Parsed.properties();
    properties.remove(QStringLiteral("container"));
    properties.insert(QStringLiteral("occurrence"), PropertyValue(QStringLiteral("3"), PropertyValue::Exact,
                                                                    PropertyValue::TextValue));
    QCOMPARE(retrieveQGraphicsItem(viewDelegate->objectByQualifiedName(wrapAndRegisterQObject(view),
                                                                       ObjectName(properties))),
             static_cast<QGraphicsItem *>(child));
    // Each generated name finds its item again.
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(r1), static_cast<QGraphicsItem *>(child),
                                static_cast<QGraphicsItem *>(r2)}) {
        // The full round trip: a name is made from the item, resolved through its container by the
        // application, and has to lead to the same address. For the child it passes through two
        // containers, the view and R1.
        const QString text = wrapGraphicsItem(item, view)->qualifiedName();
        QCOMPARE(retrieveQGraphicsItem(fixture.application().findObject(text)), item);
    }
}

void tst_GraphicsItems::unknownContainer()
{
    QtHookFixture fixture;
    // A live plain widget with this objectName is needed so that the container name does resolve,
    // but to a type that is neither a view nor an item.
    QWidget other;
    other.setObjectName(QStringLiteral("notAView"));
    other.show();
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 10, 10);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    ObjectHierarchyDelegateBase::setKnownObjectName(wrapAndRegisterQObject(shown.view.get()),
                                                    QStringLiteral("{objectName='notAView'}"));
    const QString name = wrapGraphicsItem(rect, shown.view.get())->qualifiedName();
    QVERIFY2(fixture.takeLog().contains("qualifiedName: unknown container type QWidget for generated name, "
                                        "container name was {objectName='notAView'}."),
             qPrintable(name));
    // The unknown container type is logged and doesn't stop the name from being built; the
    // container text is used as it was given.
    QVERIFY(name.contains(QLatin1String("container={objectName='notAView'}")));
}

void tst_GraphicsItems::properties()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 20, 20);
    auto *cover = scene.addRect(-5, -5, 40, 40, QPen(), QBrush(Qt::green));
    // The cover lies above the rect but starts hidden, so the obscured check near the end begins
    // at false. It spans -5 to 35 on both axes, enough to hold the 20 by 20 rect together with its
    // pen.
    cover->setZValue(1);
    cover->hide();
    auto *user = new PlainItem;
    scene.addItem(user);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    const SharedPtr<Object> object = wrapGraphicsItem(rect, shown.view.get());
    const Class *cls = object->type();

    // The order is part of what is tested: declarations are fetched by index, so moving a name
    // here means the same move in the delegate.
    const QStringList names = {"selected", "x", "y", "zValue", "toolTip", "transform", "type", "obscured",
                               "visible", "userType", "enabled", "pos", "opacity", "rotation", "scale",
                               "transformOriginPoint"};
    auto *base = getDelegate<StaticPropertyDelegate>(Inspector::self()->type(QStringLiteral("QGraphicsItem")));
    QCOMPARE(base->numProperties(), 16);
    for (int i = 0; i < names.size(); ++i) {
        // Each call hands over a declaration that the caller has to delete, hence the unique_ptr.
        std::unique_ptr<const PropertyDeclaration> declaration(base->propertyDeclaration(i));
        QCOMPARE(declaration->name(), names.at(i));
    }
    // 16 is one past the last valid index 15 and gives null.
    QVERIFY(!base->propertyDeclaration(16));

    QCOMPARE(cls->property(QStringLiteral("userType"))->get(object)->toInteger(), -1);
    QCOMPARE(cls->property(QStringLiteral("type"))->get(object)->toInteger(), 3);
    const SharedPtr<Object> userObject = wrapGraphicsItem(user, shown.view.get());
    // type() returns UserType + 7, and taking UserType off leaves 7.
    QCOMPARE(userObject->type()->property(QStringLiteral("userType"))->get(userObject)->toInteger(), 7);
    // A graphics object reads them through its QObject.
    auto *custom = new CustomObject;
    scene.addItem(custom);
    const SharedPtr<Object> customObject = wrapGraphicsItem(custom, shown.view.get());
    // Its type() is the base's UserType.
    const Property *userType = customObject->type()->property(QStringLiteral("userType"));
    QVERIFY(userType);
    QCOMPARE(userType->get(customObject)->toInteger(), 0);

    const Property *x = cls->property(QStringLiteral("x"));
    QVERIFY(x->isWritable());
    // The value is a script primitive, and the setter works on the live item: rect itself moves,
    // which the next line reads directly from Qt.
    QVERIFY(x->set(object, Inspector::self()->createPrimitive(33.0)));
    QCOMPARE(rect->x(), 33.0);
    QVERIFY(!cls->property(QStringLiteral("pos"))->isWritable());
    QVERIFY(!cls->property(QStringLiteral("transform"))->isWritable());
    QCOMPARE(cls->property(QStringLiteral("pos"))->get(object)->className(), QStringLiteral("QPointF"));
    const SharedPtr<Object> transform = cls->property(QStringLiteral("transform"))->get(object);
    QCOMPARE(transform->className(), QStringLiteral("QTransform"));
    // data() is untyped, so the cast is valid only after the class name has been checked as above.
    QVERIFY(static_cast<QTransform *>(transform->data())->isIdentity());
    QVERIFY(cls->property(QStringLiteral("toolTip"))->set(object, wrapValue<QString>("QString", QStringLiteral("tip"))));
    QCOMPARE(rect->toolTip(), QStringLiteral("tip"));
    // Shape items read pen and brush through their getters.
    QVERIFY(cls->property(QStringLiteral("brush")));
    QCOMPARE(cls->property(QStringLiteral("rect"))->get(object)->className(), QStringLiteral("QRectF"));

    // Obscured only when fully covered.
    rect->setPos(0, 0);
    // The rect was put back to x 0 just above. Left at 33, where the setter test moved it, it
    // would reach to 53 and stick out of the cover, whose right edge is at 35, so obscured could
    // not become true.
    const Property *obscured = cls->property(QStringLiteral("obscured"));
    QCOMPARE(obscured->get(object)->toBoolean(), false);
    cover->show();
    QCOMPARE(obscured->get(object)->toBoolean(), true);
    // The cover now starts at (5, 5), leaving a strip at the top and left of the rect uncovered.
    // Partial cover counts as not obscured.
    cover->setRect(5, 5, 40, 40);
    QCOMPARE(obscured->get(object)->toBoolean(), false);
}

void tst_GraphicsItems::textProperties()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *text = scene.addText(QStringLiteral("before"));
    auto *simple = scene.addSimpleText(QStringLiteral("plain"));
    SceneView shown(&scene);
    QVERIFY(shown.show());
    const SharedPtr<Object> textObject = wrapGraphicsItem(text, shown.view.get());
    const Property *textProperty = textObject->type()->property(QStringLiteral("text"));
    QVERIFY(textProperty && textProperty->isWritable());
    // Setting goes through the wrapper and is read back twice: from the text item itself, and
    // through the property, which has to show the new text and not one kept from before.
    QVERIFY(textProperty->set(textObject, wrapValue<QString>("QString", QStringLiteral("after"))));
    QCOMPARE(text->toPlainText(), QStringLiteral("after"));
    QCOMPARE(textProperty->get(textObject)->toString(), QStringLiteral("after"));
    QCOMPARE(textObject->type()->property(QStringLiteral("editable"))->get(textObject)->toBoolean(), false);
    QCOMPARE(textObject->type()->property(QStringLiteral("textCursor"))->get(textObject)->className(),
             QStringLiteral("QTextCursor"));

    const SharedPtr<Object> simpleObject = wrapGraphicsItem(simple, shown.view.get());
    const Property *simpleText = simpleObject->type()->property(QStringLiteral("text"));
    // Both item types offer a property called text, but for the simple text item it is read only,
    // so a script can't treat the two alike when writing.
    QVERIFY(simpleText && !simpleText->isWritable());
    QCOMPARE(simpleText->get(simpleObject)->toString(), QStringLiteral("plain"));
}

void tst_GraphicsItems::clicksAndDrags()
{
    QtHookFixture fixture;
    // A fixed scene rectangle keeps the mapping between scene and view from shifting as items are
    // added or moved.
    QGraphicsScene scene(0, 0, 400, 300);
    auto *rect = new RecordingRect(0, 0, 100, 50);
    rect->setPos(40, 30);
    scene.addItem(rect);
    auto *ellipse = new RecordingEllipse(0, 0, 80, 80);
    ellipse->setPos(200, 100);
    scene.addItem(ellipse);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    const SharedPtr<Object> object = wrapGraphicsItem(rect, shown.view.get());
    auto *input = delegateFor<InteractionDelegate>(object);
    QVERIFY(input);
    // The recorded press positions are in the item's own coordinates: they are compared with
    // points of its bounding box, although the item sits at (40, 30) in the scene.
    const QPointF centre = centreOf(rect->boundingRect());

    // Outside the box: the centre instead.
    // Clicks are posted: wait for each press before looking at it.
    QVERIFY(input->click(object, 500, 5, 1, 0));
    QTRY_COMPARE(rect->presses.size(), 1);
    QVERIFY2(near(rect->presses.last(), centre), qPrintable(QString::number(rect->presses.last().x())));
    // (10, 5) lies inside the 100 by 50 box, so it is used as given. The wait for the previous
    // press makes sure that last() belongs to this click.
    QVERIFY(input->click(object, 10, 5, 1, 0));
    QTRY_COMPARE(rect->presses.size(), 2);
    QVERIFY(near(rect->presses.last(), QPointF(10, 5)));
    // The overload without a position clicks the centre as well, with no point to check first.
    QVERIFY(input->click(object));
    QTRY_COMPARE(rect->presses.size(), 3);
    QVERIFY(near(rect->presses.last(), centre));

    // A double click presses twice (Qt turns the second into a press on the item).
    const int single = rect->presses.size();
    QVERIFY(input->doubleClick(object, 500, 5, 1, 0));
    QTRY_COMPARE(rect->presses.size(), single + 2);
    QVERIFY(near(rect->presses.last(), centre));
    // Three clicks have been recorded before the double clicks, so the counts go from 3 to 5 and
    // then to 7. Counting from single keeps the checks right if a click is added above.
    QVERIFY(input->doubleClick(object));
    QTRY_COMPARE(rect->presses.size(), single + 4);

    // A drag starts where asked even outside the box; the press then misses the item.
    const int before = rect->presses.size();
    const int releasedBefore = rect->releases.size();
    QVERIFY(input->dragItemBy(object, 3, 4, 20, 10, 1, 0));
    QTRY_COMPARE(rect->releases.size(), releasedBefore + 1);
    QCOMPARE(rect->presses.size(), before + 1);
    QVERIFY(near(rect->presses.last(), QPointF(3, 4)));
    QVERIFY(near(rect->releases.last(), QPointF(3, 4) + QPointF(20, 10) - QPointF(0, 0), 40));

    // A posted press at the box's corner plus (x, y), with Shift.
    QVERIFY(!input->mousePress(object, 6, 7, 1, 0x02000000, true).isError());
    // The count includes the press made by the drag: with 7 presses before it, the drag makes 8
    // and this one 9.
    QTRY_COMPARE(rect->presses.size(), before + 2);
    QVERIFY(near(rect->presses.last(), QPointF(6, 7)));
    // The modifier travels in the state argument: 0x02000000 is the value of Qt::ShiftModifier.
    QCOMPARE(rect->modifiers.last(), Qt::ShiftModifier);
    // The last argument chooses the direction: true posts the press, false the release.
    QVERIFY(!input->mousePress(object, 6, 7, 1, 0, false).isError());
    QTRY_VERIFY(rect->releases.size() >= 2);

    // The corner of an ellipse's box lies outside its shape: the menu opens at the centre.
    const SharedPtr<Object> ellipseObject = wrapGraphicsItem(ellipse, shown.view.get());
    // The menu event carries the pointer's position, which the platform
    // plug-in moves; without one here the test puts it there.
    const QRect ellipseBox = viewBoundingBox(ellipse, shown.view.get());
    QCursor::setPos(shown.view->viewport()->mapToGlobal(ellipseBox.center()));
    // (2, 2) is 38 from the centre (40, 40) on each axis, a distance of about 54, beyond the
    // radius of 40. So the point is in the box but not in the circle, and the centre is used.
    QVERIFY(input->openContextMenu(ellipseObject, 2, 2, 0));
    QTRY_COMPARE(ellipse->menus.size(), 1);
    QVERIFY(near(ellipse->menus.last(), centreOf(ellipse->boundingRect())));
    // Moves the pointer to match the second request, since the event takes its position from
    // there. Both steps have to name the same point or the comparison below fails.
    QCursor::setPos(shown.view->viewport()->mapToGlobal(ellipseBox.topLeft() + QPoint(40, 40)));
    QVERIFY(input->openContextMenu(ellipseObject, 40, 40, 0));
    QTRY_COMPARE(ellipse->menus.size(), 2);
    QVERIFY(near(ellipse->menus.last(), QPointF(40, 40)));
}

void tst_GraphicsItems::refusals()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 10, 10);
    auto *proxy = scene.addWidget(new QLineEdit);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    const SharedPtr<Object> object = wrapGraphicsItem(rect, shown.view.get());
    auto *input = delegateFor<InteractionDelegate>(object);
    // Typing on an item is passed on to the view that shows it. No interaction delegate is
    // registered for QGraphicsView in this test program, so the message names the view's type and
    // not the rect's.
    QCOMPARE(input->typeText(object, QStringLiteral("abc")).errorMessage(),
             QStringLiteral("No InteractionDelegate for QGraphicsView"));
    QVERIFY(!input->ensureReady(object).isError());
    rect->setEnabled(false);
    // Readiness is worked out at the time of the call: the same wrapper passed one line earlier,
    // before the item was disabled.
    QCOMPARE(input->ensureReady(object).errorMessage(), QStringLiteral("Graphics item is disabled"));

    const SharedPtr<Object> proxyObject = wrapGraphicsItem(proxy, shown.view.get());
    auto *proxyInput = delegateFor<InteractionDelegate>(proxyObject);
    QVERIFY(proxyInput && proxyInput != input);
    QVERIFY(!proxyInput->ensureReady(proxyObject).isError());
    proxy->setEnabled(false);
    QCOMPARE(proxyInput->ensureReady(proxyObject).errorMessage(), QStringLiteral("Graphics proxy widget is disabled"));
    QCOMPARE(proxyInput->typeText(proxyObject, QStringLiteral("a")).errorMessage(),
             QStringLiteral("Cannot type on an object of type QGraphicsProxyWidget"));
    QCOMPARE(proxyInput->setFocus(proxyObject).errorMessage(),
             QStringLiteral("Cannot set focus on an object of type QGraphicsProxyWidget"));
    // Called with false, so the refusal speaks of mouseRelease; one function serves both
    // directions and words its message by that argument.
    QCOMPARE(proxyInput->mousePress(proxyObject, 1, 1, 1, 0, false).errorMessage(),
             QStringLiteral("Cannot mouseRelease on an object of type QGraphicsProxyWidget"));
}

// state holds the buttons down before the event, with the modifiers in its high bits; buttons is
// what the event has to report afterwards. A release takes its button out (1 without 1 is 0), a
// press adds its own, and a move leaves the set as it is.
void tst_GraphicsItems::mouseEventState_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("release of the held button") << int(QEvent::MouseButtonRelease) << 1 << 1 << 0 << 0;
    QTest::newRow("press of 2 with shift") << int(QEvent::MouseButtonPress) << 2 << 0x02000000 << 2
                                           << int(Qt::ShiftModifier);
    QTest::newRow("move keeps the held ones") << int(QEvent::MouseMove) << 0 << 5 << 5 << 0;
    // Left is held and button 2 goes down: 1 | 2 gives 3. 0x04000000 is split off as the Control
    // modifier and must not show up among the buttons.
    QTest::newRow("press adds to held, control") << int(QEvent::MouseButtonPress) << 2 << (1 | 0x04000000) << 3
                                                 << int(Qt::ControlModifier);
}

void tst_GraphicsItems::mouseEventState()
{
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(int, state);
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    // construct returns an event that the caller owns. The local and global points differ by (100,
    // 200), so mixing them up would show in the two position checks.
    std::unique_ptr<QMouseEvent> event(
        FMouseEvent::construct(QEvent::Type(type), QPoint(3, 4), QPoint(103, 204), button, state));
    QCOMPARE(event->type(), QEvent::Type(type));
    QCOMPARE(int(event->buttons()), buttons);
    QCOMPARE(int(event->modifiers()), modifiers);
    QCOMPARE(int(event->button()), button);
    QCOMPARE(event->position(), QPointF(3, 4));
    QCOMPARE(event->globalPosition(), QPointF(103, 204));
    QCOMPARE(event->pointingDevice(), QPointingDevice::primaryPointingDevice());
}

void tst_GraphicsItems::geometry()
{
    QtHookFixture fixture;
    QGraphicsScene scene(0, 0, 400, 300);
    // Without a pen the bounding box is exactly the 60 by 40 rect. A pen would widen it by half
    // its width on each side and move the origin compared below.
    auto *rect = scene.addRect(0, 0, 60, 40, Qt::NoPen, Qt::red);
    rect->setPos(30, 20);
    SceneView shown(&scene);
    // Asks for a place away from the screen's corner, so that view coordinates and global
    // coordinates are different numbers and can't be confused unnoticed.
    shown.view->move(100, 80);
    QVERIFY(shown.show());
    const SharedPtr<Object> object = wrapGraphicsItem(rect, shown.view.get());
    auto *geometry = delegateFor<GeometryDelegate>(object);
    QVERIFY(geometry);
    const QPoint origin = shown.view->viewport()->mapToGlobal(QPoint(30, 20));
    const Rect<> bounds = geometry->globalBounds(object);
    QCOMPARE(QRect(bounds.x, bounds.y, bounds.width, bounds.height),
             QRect(origin, shown.view->mapFromScene(rect->sceneBoundingRect()).boundingRect().size()));
    const Rect<> native = geometry->nativeGlobalBounds(object);
    QVERIFY(native.isValid());
    // The point is counted from the native bounds' top left corner: (5, 6) becomes native.x + 5,
    // native.y + 6.
    const Point<> at = geometry->relativeToNative(object, 5, 6);
    QVERIFY(at.isValid());
    QCOMPARE(QPoint(at.x, at.y), QPoint(native.x + 5, native.y + 6));
    // An item has no children by position and is its own focus proxy; finding items at a point is
    // the task of the view's delegate.
    QVERIFY(!geometry->childAt(object, 1, 1));
    QCOMPARE(geometry->focusProxy(object).data(), object.data());

    // The view's child at a point is the topmost item.
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(shown.view.get());
    auto *viewGeometry = delegateFor<GeometryDelegate>(viewObject);
    // The item covers x 30 to 90 and y 20 to 60, so (40, 30) hits it, while (300, 250) is empty
    // scene and gives null instead of the view.
    QCOMPARE(retrieveQGraphicsItem(viewGeometry->childAt(viewObject, 40, 30)), static_cast<QGraphicsItem *>(rect));
    QVERIFY(!viewGeometry->childAt(viewObject, 300, 250));

    rect->hide();
    // A hidden item has no place on the screen, so the results are invalid and not the last known
    // position. Callers have to test isValid() before using the numbers.
    QVERIFY(!geometry->globalBounds(object).isValid());
    QVERIFY(!geometry->nativeGlobalBounds(object).isValid());
    QVERIFY(!geometry->relativeToNative(object, 1, 1).isValid());
}

void tst_GraphicsItems::grabs_data()
{
    QTest::addColumn<bool>("clip");
    QTest::addColumn<QSize>("size");
    // The item starts at (350, 260) in a view of 400 by 300, so of its 100 by 80 pixels 400 - 350
    // = 50 columns and 300 - 260 = 40 rows are visible.
    QTest::newRow("clipped to the view") << true << QSize(50, 40);
    // The view rectangle bounds the corners, so it is one pixel wider and higher.
    QTest::newRow("whole item") << false << QSize(101, 81);
}

void tst_GraphicsItems::grabs()
{
    QFETCH(bool, clip);
    QFETCH(QSize, size);
    // Clipping is read from the hook's settings, so the choice has to be made when the fixture is
    // built. The unclipped variant spells out its own settings text in place of the defaults.
    QtHookFixture fixture(clip ? QtHookFixture::defaultSettings()
                               : QByteArrayLiteral("[General]\nReplayDelay = 1\nClipGraphicsItems = 0\n"));
    QGraphicsScene scene(0, 0, 400, 300);
    auto *rect = scene.addRect(0, 0, 100, 80, Qt::NoPen, QColor(200, 30, 30));
    rect->setPos(350, 260);
    auto *mark = scene.addRect(0, 0, 10, 10, Qt::NoPen, QColor(20, 20, 220));
    // The position is set after the parent, because from then on it is relative to the rect. The
    // mark covers 5 to 15 on both axes of the picture, so pixel (8, 8) has to be blue and (20, 20)
    // shows the rect. It also proves that child items are drawn in the grab.
    mark->setParentItem(rect);
    mark->setPos(5, 5);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    const SharedPtr<Object> picture = grabGraphicsItem({wrapGraphicsItem(rect, shown.view.get())}, nullptr);
    QVERIFY2(picture, qPrintable(Inspector::self()->lastError()));
    QCOMPARE(picture->className(), QStringLiteral("QPixmap"));
    const QImage image = static_cast<QPixmap *>(picture->data())->toImage();
    QCOMPARE(image.size(), size);
    // Saved before the colours are compared, so the picture is there to look at when one of them
    // is wrong.
    image.save(screenshotPath(QStringLiteral("graphics-item-grab-") + (clip ? "clipped" : "whole")));
    QCOMPARE(QColor(image.pixel(20, 20)), QColor(200, 30, 30));
    QCOMPARE(QColor(image.pixel(8, 8)), QColor(20, 20, 220));
}

void tst_GraphicsItems::grabRefusals()
{
    QtHookFixture fixture;
    QGraphicsScene scene(0, 0, 400, 300);
    auto *away = scene.addRect(0, 0, 30, 30, Qt::NoPen, Qt::red);
    // Lies beyond the 400 by 300 scene rectangle, so the item has a valid size but no part inside
    // the view.
    away->setPos(450, 350);
    // Zero size and no pen leave an empty bounding box, so this one already fails in scene
    // coordinates, with a different message from the item outside the view.
    auto *flat = scene.addRect(0, 0, 0, 0, Qt::NoPen, Qt::red);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    QVERIFY(!grabGraphicsItem({wrapGraphicsItem(away, shown.view.get())}, nullptr));
    QCOMPARE(Inspector::self()->lastError(),
             QStringLiteral("grabWidget: Invalid graphics-view coordinates for item of type QGraphicsRectItem"));
    QVERIFY(!grabGraphicsItem({wrapGraphicsItem(flat, shown.view.get())}, nullptr));
    QCOMPARE(Inspector::self()->lastError(),
             QStringLiteral("grabWidget: Invalid graphics-scene coordinates for item of type QGraphicsRectItem"));
    // With a second view on the scene it is open which one is meant when none is passed, and the
    // grab reports the missing view.
    SceneView second(&scene, QStringLiteral("second"));
    QVERIFY(second.show());
    QVERIFY(!grabGraphicsItem({wrapGraphicsItem(away, nullptr)}, nullptr));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("grabWidget: Missing QGraphicsView context"));
    QVERIFY(!grabGraphicsItem({wrapAndRegisterQObject(shown.view.get())}, nullptr));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("grabWidget: Invalid object of type QGraphicsView"));
}

void tst_GraphicsItems::rotatedViewFindsEmbeddedChild()
{
    QtHookFixture fixture;
    QGraphicsScene scene(0, 0, 300, 300);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFixedSize(120, 60);
    auto *edit = new QLineEdit(panel);
    // The edit covers x 70 to 110 and y 10 to 40 of the panel. The first probe, (80, 20), is
    // inside it; the second, (20, 40), is on the panel but left of the edit.
    edit->setGeometry(70, 10, 40, 30);
    auto *proxy = scene.addWidget(panel);
    proxy->setPos(100, 100);
    SceneView shown(&scene);
    shown.view->setAlignment(Qt::AlignCenter);
    shown.view->rotate(90);
    QVERIFY(shown.show());
    // The point is taken from panel to scene to view by Qt, so the expectation needs no
    // hand-worked rotation. childAt has to undo the quarter turn itself; treating view offsets as
    // panel offsets would land beside the edit.
    const QPoint inView = shown.view->mapFromScene(proxy->mapToScene(QPointF(80, 20)));
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(shown.view.get());
    const SharedPtr<Object> found = delegateFor<GeometryDelegate>(viewObject)->childAt(viewObject, inView.x(), inView.y());
    QCOMPARE(retrieveQObject(found), static_cast<QObject *>(edit));
    auto *data = dynamic_cast<EmbeddedWidgetData *>(found->userData());
    // The widget is found through the proxy, and the result has to say which one, so later calls
    // can map its coordinates back to the view.
    QVERIFY(data && data->proxy.data() == proxy);
    // Beside the line edit the panel itself.
    const QPoint onPanel = shown.view->mapFromScene(proxy->mapToScene(QPointF(20, 40)));
    QCOMPARE(retrieveQObject(delegateFor<GeometryDelegate>(viewObject)->childAt(viewObject, onPanel.x(), onPanel.y())),
             static_cast<QObject *>(panel));
}

void tst_GraphicsItems::focusProxyIsEmbeddedLineEdit()
{
    QtHookFixture fixture;
    QGraphicsScene scene;
    auto *rect = scene.addRect(0, 0, 10, 10);
    // Qt doesn't give focus to an item without this flag, and setFocusItem below would have no
    // effect.
    rect->setFlag(QGraphicsItem::ItemIsFocusable);
    auto *panel = new QWidget;
    auto *edit = new QLineEdit(panel);
    auto *proxy = scene.addWidget(panel);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    shown.view->activateWindow();
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(shown.view.get());
    auto *geometry = delegateFor<GeometryDelegate>(viewObject);
    // With no focus item in the scene the view answers for itself.
    QCOMPARE(geometry->focusProxy(viewObject).data(), viewObject.data());

    scene.setFocusItem(rect);
    QCOMPARE(retrieveQGraphicsItem(geometry->focusProxy(viewObject)), static_cast<QGraphicsItem *>(rect));

    // Makes the edit the focus widget inside the panel first. Once the proxy has the scene's
    // focus, the edit is what receives the keys, so it is expected as the answer, not the proxy or
    // the panel.
    edit->setFocus();
    scene.setFocusItem(proxy);
    QCOMPARE(scene.focusItem(), static_cast<QGraphicsItem *>(proxy));
    const SharedPtr<Object> focus = geometry->focusProxy(viewObject);
    QCOMPARE(retrieveQObject(focus), static_cast<QObject *>(edit));
    auto *data = dynamic_cast<EmbeddedWidgetData *>(focus->userData());
    QVERIFY(data && data->view.data() == shown.view.get() && data->proxy.data() == proxy);
}

void tst_GraphicsItems::itemInfoForRecorder()
{
    QtHookFixture fixture;
    QGraphicsScene scene(0, 0, 400, 300);
    auto *rect = scene.addRect(0, 0, 50, 50);
    rect->setPos(20, 30);
    auto *proxy = scene.addWidget(new QLineEdit);
    proxy->setPos(200, 200);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    ObjectHierarchyDelegateBase::setKnownObjectName(wrapAndRegisterQObject(shown.view.get()), ViewName);
    QString name;
    QPoint position;
    // (30, 40) falls inside the rect, which covers 20 to 70 by 30 to 80. The position handed back
    // is the item's own in the view, not the point that was asked about.
    QVERIFY(GraphicsItemHierarchyDelegate::getItemInfo(shown.view.get(), 30, 40, &name, &position));
    QCOMPARE(name, wrapGraphicsItem(rect, shown.view.get())->qualifiedName());
    QCOMPARE(position, GraphicsItemHierarchyDelegate::toViewCoordinates(rect, shown.view.get()));
    // A point on an embedded widget is refused, as is the empty spot in the next check. The
    // position pointer may be null when the caller doesn't need it.
    QVERIFY(!GraphicsItemHierarchyDelegate::getItemInfo(shown.view.get(), 205, 205, &name, nullptr));
    QVERIFY(!GraphicsItemHierarchyDelegate::getItemInfo(shown.view.get(), 390, 10, &name, nullptr));
    GraphicsItemHierarchyDelegate::setIgnoreAllItems(true);
    // The flag is static and so outlives this test. The result is stored and the flag reset before
    // it is checked, because a failing QVERIFY returns at once and would leave items ignored for
    // the tests that follow.
    const bool ignored = GraphicsItemHierarchyDelegate::getItemInfo(shown.view.get(), 30, 40, &name, nullptr);
    GraphicsItemHierarchyDelegate::setIgnoreAllItems(false);
    QVERIFY(!ignored);
}

void tst_GraphicsItems::deadItemsAndViews()
{
    QtHookFixture fixture;
    // Scene and view are held by pointer so that the view can be destroyed in the middle of the
    // test while the scene lives on.
    auto scene = std::make_unique<QGraphicsScene>(0, 0, 400, 300);
    auto *rect = scene->addRect(0, 0, 30, 30);
    auto *text = scene->addText(QStringLiteral("gone"));
    auto shown = std::make_unique<SceneView>(scene.get());
    QVERIFY(shown->show());
    const SharedPtr<Object> rectObject = wrapGraphicsItem(rect, shown->view.get());
    const SharedPtr<Object> textObject = wrapGraphicsItem(text, shown->view.get());
    // Delegates and properties belong to the type, not to the item, so they are fetched while it
    // is alive and stay usable after it has been deleted.
    auto *geometry = delegateFor<GeometryDelegate>(rectObject);
    auto *input = delegateFor<InteractionDelegate>(rectObject);
    const Property *x = rectObject->type()->property(QStringLiteral("x"));

    delete rect;
    delete text;
    // The wrappers outlive their items and have to notice the deletion. From here on each call
    // must give a null, empty or invalid result without touching the freed item.
    QVERIFY(!retrieveQGraphicsItem(rectObject));
    QVERIFY(!retrieveQGraphicsItem(textObject));
    QCOMPARE(rectObject->numChildren(), 0);
    QCOMPARE(rectObject->name(), QString());
    QVERIFY(!geometry->globalBounds(rectObject).isValid());
    QVERIFY(!input->click(rectObject));
    QVERIFY(!x->get(rectObject));
    // Calls the write function directly, so the refusal is shown to come from the function itself
    // and not from a check in Property::set.
    QVERIFY(!x->declaration()->writeFunction()(rectObject, Inspector::self()->createPrimitive(1.0)));
    QVERIFY(!grabGraphicsItem({rectObject}, nullptr));

    // The view goes while an item of its scene is kept.
    auto *kept = scene->addRect(0, 0, 10, 10);
    const SharedPtr<Object> keptObject = wrapGraphicsItem(kept, shown->view.get());
    QVERIFY(retrieveQGraphicsItem(keptObject));
    shown.reset();
    QGraphicsItem *item;
    QGraphicsView *view;
    // The item is still alive here, but without its view the pair can't be given: the call returns
    // false and sets view to null, so the uninitialised pointer above is not left as it was.
    QVERIFY(!unwrapGraphicsItemAndView(keptObject, &item, &view));
    QVERIFY(!view);
    QCOMPARE(keptObject->name(), QString());
    QCOMPARE(keptObject->qualifiedName(), QString());
    QVERIFY(!input->click(keptObject));
}

void tst_GraphicsItems::windowGrabIsPicture()
{
    QtHookFixture fixture;
    QWidget widget;
    widget.resize(60, 40);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // windowHandle() is null until the native window exists, so it is read after the widget has
    // been shown.
    QWindow *window = widget.windowHandle();
    const SharedPtr<Object> picture = grabQWindow({wrapAndRegisterQObject(window)}, nullptr);
    QVERIFY2(picture, qPrintable(Inspector::self()->lastError()));
    QCOMPARE(picture->className(), QStringLiteral("QPixmap"));
    // The picture is in device pixels, the window size in logical ones: 60 by 40 at a ratio of 2
    // makes 120 by 80.
    QCOMPARE(static_cast<QPixmap *>(picture->data())->size(), window->size() * window->devicePixelRatio());
    // A widget is not a QWindow, even though it has one. The object is refused by type, and the
    // message calls it a null object.
    QVERIFY(!grabQWindow({wrapAndRegisterQObject(&widget)}, nullptr));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot create screenshot for null object of type QWidget"));
    widget.hide();
    QVERIFY(!grabQWindow({wrapAndRegisterQObject(window)}, nullptr));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot grab contents from invisible window"));
}

void tst_GraphicsItems::throughTheHook()
{
    QtHookFixture fixture;
    TestSupport::HookTestSeam seam(&fixture.application());
    seam.clearMessages();
    QGraphicsScene scene(0, 0, 400, 300);
    scene.addRect(0, 0, 40, 40);
    auto *target = new RecordingRect(0, 0, 120, 60);
    target->setPos(330, 20);
    scene.addItem(target);
    SceneView shown(&scene);
    QVERIFY(shown.show());
    ObjectHierarchyDelegateBase::setKnownObjectName(wrapAndRegisterQObject(shown.view.get()), ViewName);

    // The runner finds the second rectangle by the name generated for it.
    const QString name = wrapGraphicsItem(target, shown.view.get())->qualifiedName();
    // Two rects of the same type are visible in the view, and the target was added second. Without
    // a second rect the name would need no occurrence and this would not test the count.
    QVERIFY2(name.contains(QLatin1String("occurrence='2'")), qPrintable(name));
    TestSupport::RunnerGlobalCall runner(seam);
    const QVariant reply = runner.reply(QStringLiteral("objectFind"), {name});
    // The reply carries a number, not an object; the hook maps it back to the wrapper, which has
    // to lead to the same item that the name was generated from.
    const int id = TestSupport::RunnerGlobalCall::idOf(reply);
    const SharedPtr<Object> found = seam.hook()->objectById(id);
    QVERIFY2(found, qPrintable(name + QLatin1Char(' ') + reply.toString() + QLatin1Char(' ') + runner.lastError()));
    QCOMPARE(retrieveQGraphicsItem(found), static_cast<QGraphicsItem *>(target));

    // A click reaches the item at its centre.
    QVERIFY(delegateFor<InteractionDelegate>(found)->click(found));
    QTRY_COMPARE(target->presses.size(), 1);
    QVERIFY(near(target->presses.first(), target->boundingRect().center()));

    // grabWidget's callback gives the part the view shows.
    auto *global = static_cast<GlobalClass *>(const_cast<Class *>(Inspector::self()->globalClass()));
    // The global class is shared by the whole process, so the method is added under a static that
    // runs once. If the slot ran again, for instance on repeated runs, a second grabWidget with
    // the same signature would otherwise be added.
    static const bool added = [global] {
        Signature one;
        one.append(classArg("QGraphicsItem", QStringLiteral("object"), 0));
        global->addMethod(new GlobalMethod(&grabGraphicsItem, classArg("QPixmap", QString(), 0),
                                           QStringLiteral("grabWidget"), one));
        return true;
    }();
    QVERIFY(added);
    const QVariant picture = runner.call(QStringLiteral("grabWidget"), {id}, QStringLiteral("QGraphicsItem"));
    const SharedPtr<Object> pixmap = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(picture));
    // The expected size follows from whole pixels: columns 329 to 399 are 71, and rows 19 to 81
    // are 63. Only the width is cut by the view.
    QVERIFY2(pixmap, qPrintable(runner.lastError()));
    // The pen's half pixel aligns the item outward to x 329..451, y 19..81;
    // the view ends at x 399.
    QCOMPARE(static_cast<QPixmap *>(pixmap->data())->size(), QSize(400 - 329, 63));
}

// Supplies main() with the QApplication that widgets and scenes need. The moc file is included
// below because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(tst_GraphicsItems)
#include "tst_graphicsitems.moc"
