// Widgets shown in a graphics scene through proxies, as a runner meets them:
// the containers their real names give, their lookup by those names and
// clicks that reach them through the view.

#include "delegatefactory.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qtnamegenerator.h"
#include "qtwrapperregistration.h"
#include "runnerglobalcall.h"
#include "widgetinputfixture.h"

#include <QtTest/QtTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// A container with a tree of its own, whose lookup hands back bare objects.
class ListingPanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

const QByteArray Descriptors = R"(<objectdescriptors>
  <descriptor><type name="QPushButton"/>
    <realidentifiers><property>type</property><property>text</property><object>container</object>
      </realidentifiers></descriptor>
  <descriptor><type name="QWidget"/>
    <realidentifiers><property>type</property><property>name</property><object>container</object>
      </realidentifiers></descriptor>
  <descriptor><type name="QGraphicsView"/>
    <realidentifiers><property>type</property><property>name</property></realidentifiers></descriptor>
  <descriptor><type name="QGraphicsItem"/>
    <realidentifiers><property>type</property><object>container</object></realidentifiers></descriptor>
  <descriptor><type name="QGraphicsObject"/>
    <realidentifiers><property>type</property><object>container</object></realidentifiers></descriptor>
</objectdescriptors>)";

QtNameGenerator *generator()
{
    return static_cast<QtNameGenerator *>(Application::nameGenerator());
}

QString realName(const SharedPtr<Object> &object)
{
    return generator()->realName(object, true);
}

const EmbeddedWidgetData *embeddingOf(const SharedPtr<Object> &object)
{
    return object ? dynamic_cast<const EmbeddedWidgetData *>(object->userData()) : nullptr;
}

class ListingPanelDelegate : public QObjectHierarchyDelegateBase
{
public:
    ListingPanelDelegate() : QObjectHierarchyDelegateBase(QStringLiteral("ListingPanel")) {}
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override
    {
        return Application::s_qobjectDelegate->objectByQualifiedName(object, name);
    }
};

// A framed view (its viewport is not at the view's corner) over a scene
// with three proxies: a named panel with a button and a line edit, a
// button under a rectangle item, and a plain widget holding a button.
struct EmbeddingScene
{
    QWidget top;
    QGraphicsScene scene{0, 0, 380, 260};
    QGraphicsView *view = new QGraphicsView(&scene, &top);
    QFrame *panel = new QFrame;
    QPushButton *go = new QPushButton(QStringLiteral("Go"), panel);
    QLineEdit *edit = new QLineEdit(panel);
    QGraphicsProxyWidget *panelProxy = nullptr;
    QGraphicsRectItem *holder = scene.addRect(0, 0, 150, 60);
    QPushButton *inner = new QPushButton(QStringLiteral("Inner"));
    QGraphicsProxyWidget *innerProxy = new QGraphicsProxyWidget(holder);
    QWidget *bare = new QWidget;
    QPushButton *bareButton = new QPushButton(QStringLiteral("Bare"), bare);
    QGraphicsProxyWidget *bareProxy = nullptr;

    EmbeddingScene()
    {
        top.setObjectName(QStringLiteral("main"));
        view->setObjectName(QStringLiteral("canvas"));
        view->setGeometry(10, 10, 400, 290);
        view->setFrameStyle(QFrame::Box | QFrame::Plain);
        view->setLineWidth(3);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        panel->setObjectName(QStringLiteral("panel"));
        panel->resize(140, 100);
        go->setGeometry(10, 10, 80, 30);
        edit->setObjectName(QStringLiteral("entry"));
        edit->setGeometry(10, 50, 100, 25);
        panelProxy = scene.addWidget(panel);
        panelProxy->setPos(30, 20);
        holder->setPos(200, 150);
        inner->resize(100, 30);
        innerProxy->setWidget(inner);
        innerProxy->setPos(10, 10);
        bare->setObjectName(QStringLiteral("bare"));
        bare->resize(100, 50);
        bareButton->setGeometry(5, 5, 80, 30);
        bareProxy = scene.addWidget(bare);
        bareProxy->setPos(200, 20);
    }
    bool shown() { return WidgetInput::show(top, QSize(420, 320)); }

    QWidget *widget(const QString &key) const
    {
        const QHash<QString, QWidget *> widgets = {
            {"panel", panel}, {"go", go}, {"edit", edit}, {"inner", inner}, {"bare", bare}, {"bare button", bareButton}};
        return widgets.value(key);
    }
    QGraphicsProxyWidget *proxyOf(QWidget *widget) const
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->graphicsProxyWidget())
                return w->graphicsProxyWidget();
        }
        return nullptr;
    }
    // Where a point of an embedded widget shows in the viewport.
    QPoint inViewport(QWidget *widget, const QPoint &point) const
    {
        QGraphicsProxyWidget *proxy = proxyOf(widget);
        return view->mapFromScene(proxy->mapToScene(QPointF(widget->mapTo(proxy->widget(), point))));
    }
};

} // namespace

class tst_EmbeddedWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            // The wrapper's own classes first: the widget classes build on them.
            initQtTypes();
            for (const QMetaObject *meta :
                 {&QObject::staticMetaObject, &QWidget::staticMetaObject, &QAbstractButton::staticMetaObject,
                  &QPushButton::staticMetaObject, &QFrame::staticMetaObject, &QLineEdit::staticMetaObject,
                  &QAbstractScrollArea::staticMetaObject, &QGraphicsView::staticMetaObject,
                  &QGraphicsObject::staticMetaObject, &QGraphicsWidget::staticMetaObject,
                  &QGraphicsProxyWidget::staticMetaObject, &ListingPanel::staticMetaObject})
                QtClass::wrapClass(meta);
            initQtDelegates();
            initQtFunctions();
            new ListingPanelDelegate;
        });
    }

    void init()
    {
        m_fixture = std::make_unique<QtHookFixture>();
        m_fixture->application().parseDescriptorData(Descriptors);
    }
    void cleanup() { m_fixture.reset(); }

    // The container a widget's real name gives, looked up again: the view
    // for a proxy's own widget without a parent item, else that item, or
    // the widget's container inside the proxy, itself embedded.
    void containers_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("container");
        QTest::newRow("a proxy's own widget") << "panel" << "view";
        QTest::newRow("a proxy's widget under an item") << "inner" << "holder";
        QTest::newRow("a button in a named frame") << "go" << "panel";
        QTest::newRow("a button in a bare widget") << "bare button" << "bare";
    }

    void containers()
    {
        QFETCH(QString, widget);
        QFETCH(QString, container);
        EmbeddingScene s;
        QVERIFY(s.shown());
        const QString value =
            generator()->getPropertyValue(QStringLiteral("container"), wrapQObject(s.widget(widget)), true);
        QVERIFY2(!value.isEmpty(), qPrintable(widget));
        const SharedPtr<Object> found = Application::self()->findObject(value);
        QVERIFY2(found, qPrintable(value));
        if (container == QLatin1String("view")) {
            QCOMPARE(retrieveQObject(found), s.view);
        } else if (container == QLatin1String("holder")) {
            QCOMPARE(retrieveQGraphicsItem(found), static_cast<QGraphicsItem *>(s.holder));
        } else {
            QCOMPARE(retrieveQObject(found), s.widget(container));
            QVERIFY(embeddingOf(found));
            QCOMPARE(embeddingOf(found)->proxy.data(), s.proxyOf(s.widget(widget)));
            QCOMPARE(embeddingOf(found)->view.data(), s.view);
        }
    }

    // The runner finds an embedded widget by its real name; the object
    // knows its proxy and view, and a click reaches the widget through the
    // view's viewport.
    void runnerFindsAndClicks_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("in a named frame") << "go";
        QTest::newRow("under an item") << "inner";
        QTest::newRow("in a bare widget") << "bare button";
    }

    void runnerFindsAndClicks()
    {
        QFETCH(QString, widget);
        EmbeddingScene s;
        auto *button = qobject_cast<QPushButton *>(s.widget(widget));
        QVERIFY(s.shown());
        TestSupport::HookTestSeam seam(&m_fixture->application());
        seam.clearMessages();
        TestSupport::RunnerGlobalCall runner(seam);
        const QString name = realName(wrapQObject(button));
        const int id = TestSupport::RunnerGlobalCall::idOf(runner.reply(QStringLiteral("objectFind"), {name}));
        const SharedPtr<Object> found = seam.hook()->objectById(id);
        QVERIFY2(found, qPrintable(name + QLatin1Char(' ') + runner.lastError()));
        QCOMPARE(retrieveQObject(found), button);
        QVERIFY(embeddingOf(found));
        QCOMPARE(embeddingOf(found)->proxy.data(), s.proxyOf(button));
        QCOMPARE(embeddingOf(found)->view.data(), s.view);

        EventLog viewport(s.view->viewport());
        EventLog pressed(button);
        QSignalSpy clicked(button, &QPushButton::clicked);
        runner.call(QStringLiteral("clickButton"), {id}, QStringLiteral("QAbstractButton"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(clicked.size(), 1);
        const QPoint centre(button->width() / 2, button->height() / 2);
        const QPoint mapped = s.inViewport(button, centre);
        QVERIFY2(viewport.mouseLines().contains(QStringLiteral("press %1,%2 1 1 0").arg(mapped.x()).arg(mapped.y())),
                 qPrintable(viewport.mouseLines().join(QLatin1Char('|'))));

        // At a point of the widget's own.
        viewport.lines.clear();
        pressed.lines.clear();
        auto *delegate = getDelegate<InteractionDelegate>(found->type());
        QVERIFY(delegate->click(found, 5, 6, Qt::LeftButton, 0));
        QTRY_COMPARE(clicked.size(), 2);
        const QPoint corner = s.inViewport(button, QPoint(5, 6));
        QVERIFY(viewport.mouseLines().contains(QStringLiteral("press %1,%2 1 1 0").arg(corner.x()).arg(corner.y())));
        QVERIFY2(pressed.mouseLines().contains(QStringLiteral("press 5,6 1 1 0")),
                 qPrintable(pressed.mouseLines().join(QLatin1Char('|'))));
    }

    // A name whose container is a proxy item searches the proxy's widget.
    void proxyItemAsContainer_data()
    {
        QTest::addColumn<bool>("withWidget");
        QTest::newRow("a proxy with its widget") << true;
        QTest::newRow("a proxy without one") << false;
    }

    void proxyItemAsContainer()
    {
        QFETCH(bool, withWidget);
        EmbeddingScene s;
        auto *empty = new QGraphicsProxyWidget;
        s.scene.addItem(empty);
        QVERIFY(s.shown());
        QGraphicsProxyWidget *proxy = withWidget ? s.panelProxy : empty;
        ObjectName name(QStringLiteral("{type='QPushButton' text='Go'}"));
        name.setProperty(QStringLiteral("container"),
                         PropertyValue(realName(wrapGraphicsItem(proxy, s.view)), PropertyValue::Exact,
                                       PropertyValue::ObjectValue));
        const SharedPtr<Object> found = Application::s_qobjectDelegate->objectByQualifiedName(SharedPtr<Object>(), name);
        if (!withWidget) {
            QVERIFY(!found);
            QCOMPARE(Inspector::self()->unmatchedProperties().value(name.qualifiedName()),
                     QList<QString>{QStringLiteral("container")});
            return;
        }
        QVERIFY2(found, qPrintable(name.qualifiedName()));
        QCOMPARE(retrieveQObject(found), s.go);
        QVERIFY(embeddingOf(found));
        QCOMPARE(embeddingOf(found)->proxy.data(), s.panelProxy);
        QCOMPARE(embeddingOf(found)->view.data(), s.view);
    }

    // A container found inside a scene lends its proxy and view to what
    // its own tree gives back bare.
    void containerWithATreeOfItsOwn()
    {
        EmbeddingScene s;
        auto *listing = new ListingPanel;
        listing->setObjectName(QStringLiteral("listing"));
        listing->resize(120, 40);
        auto *deep = new QPushButton(QStringLiteral("Deep"), listing);
        QGraphicsProxyWidget *proxy = s.scene.addWidget(listing);
        proxy->setPos(30, 150);
        QVERIFY(s.shown());
        ObjectName name(QStringLiteral("{type='QPushButton' text='Deep'}"));
        name.setProperty(QStringLiteral("container"),
                         PropertyValue(realName(wrapEmbeddedWidget(proxy, s.view, listing)), PropertyValue::Exact,
                                       PropertyValue::ObjectValue));
        const SharedPtr<Object> found = Application::s_qobjectDelegate->objectByQualifiedName(SharedPtr<Object>(), name);
        QVERIFY2(found, qPrintable(name.qualifiedName()));
        QCOMPARE(retrieveQObject(found), deep);
        QVERIFY(embeddingOf(found));
        QCOMPARE(embeddingOf(found)->proxy.data(), proxy);
        QCOMPARE(embeddingOf(found)->view.data(), s.view);
    }

private:
    std::unique_ptr<QtHookFixture> m_fixture;
};

QTEST_MAIN(tst_EmbeddedWidgets)
#include "tst_embeddedwidgets.moc"
