/*
 * Calls the interaction delegates of QObject and QWidget directly and checks what a real widget
 * received or why the call was refused. Some operations return a bool and leave their error in the
 * Inspector, others return a FunctionCallResult with the error inside; the two refusal helpers
 * turn both into one comparable string. Objects go in wrapped by WidgetInput. Input may arrive
 * after the call has returned, so the logs are polled, and a test that expects no input waits
 * first.
 */
#include "delegatefactory.h"
#include "inspector.h"
#include "widgetinputfixture.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// Looks the class up by name in the Inspector and takes the delegate of that type. Callers use the
// pointer unchecked, so the name must be a registered class with a delegate.
InteractionDelegate *delegateOf(const char *className)
{
    return getDelegate<InteractionDelegate>(Inspector::self()->type(QLatin1String(className)));
}

// What a refusal of the fallback delegate left: its bool and the error.
QString boolRefusal(bool done)
{
    // The last error stays set between calls and is read only after a failure. objectsRefuse()
    // clears it first, so that an old text cannot pass for a new one.
    return done ? QStringLiteral("<done>") : Inspector::self()->lastError();
}

// The counterpart for operations that carry their own error. "<done>" marks success, so one data
// column can hold both outcomes.
QString resultRefusal(const FunctionCallResult<void> &result)
{
    return result.isError() ? result.errorMessage() : QStringLiteral("<done>");
}
} // namespace

// The QObject and QWidget interaction delegates on real widgets.
class tst_WidgetDelegates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WidgetInput::registerOnce(); }

    // The operation column must match a key of the table in objectsRefuse(). An unknown key would
    // yield an empty std::function, and calling that throws.
    void objectsRefuse_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("click") << "click" << "Cannot click on an object of type QObject";
        QTest::newRow("click at") << "click at" << "Cannot click on an object of type QObject";
        QTest::newRow("double click") << "doubleClick" << "Cannot double-click on an object of type QObject";
        QTest::newRow("double click at") << "doubleClick at" << "Cannot double-click on an object of type QObject";
        QTest::newRow("click button") << "clickButton" << "Cannot click on an object of type QObject";
        QTest::newRow("context menu") << "openContextMenu"
                                      << "Cannot open context-menu on an object of type QObject";
        QTest::newRow("focus") << "setFocus" << "Cannot set focus on an object of type QObject";
        QTest::newRow("type") << "typeText" << "Cannot type on an object of type QObject";
        // The one operation here that succeeds on a plain QObject.
        QTest::newRow("ready") << "ensureReady" << "<done>";
    }

    void objectsRefuse()
    {
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        QtHookFixture fixture;
        QObject plain;
        const SharedPtr<Object> object = WidgetInput::wrapped(&plain);
        // Found through the type of the wrapped object, not by a class name, so this also covers
        // the lookup for a plain QObject.
        InteractionDelegate *delegate = getDelegate<InteractionDelegate>(object->type());
        QVERIFY(delegate);
        Inspector::self()->setError(QString());
        // Building the table runs nothing. The lambdas capture by reference, and just the one
        // picked by the row is called, while object and delegate are still alive.
        const QHash<QString, std::function<QString()>> calls = {
            {"click", [&] { return boolRefusal(delegate->click(object)); }},
            {"click at", [&] { return boolRefusal(delegate->click(object, 1, 2, 1, 0)); }},
            {"doubleClick", [&] { return boolRefusal(delegate->doubleClick(object)); }},
            {"doubleClick at", [&] { return boolRefusal(delegate->doubleClick(object, 1, 2, 1, 0)); }},
            {"clickButton", [&] { return boolRefusal(delegate->clickButton(object)); }},
            {"openContextMenu", [&] { return boolRefusal(delegate->openContextMenu(object, 1, 2, 0)); }},
            {"setFocus", [&] { return resultRefusal(delegate->setFocus(object)); }},
            {"typeText", [&] { return resultRefusal(delegate->typeText(object, QStringLiteral("x"))); }},
            {"ensureReady", [&] { return resultRefusal(delegate->ensureReady(object)); }},
        };
        QCOMPARE(calls.value(operation)(), refusal);
    }

    void clickButtonNeedsAButton()
    {
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        QVERIFY(!delegateOf("QWidget")->clickButton(WidgetInput::wrapped(&widget)));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot clickButton on an object of type QWidget"));
        // Lets posted input arrive, so that an empty log means that none was sent.
        QTest::qWait(20);
        QCOMPARE(log.lines, QStringList());
    }

    void centreClicks()
    {
        QtHookFixture fixture;
        QWidget widget;
        // The odd width shows the rounding: 41 / 2 gives 20 and 30 / 2 gives 15, so the press is
        // expected at 20,15.
        QVERIFY(WidgetInput::show(widget, QSize(41, 30)));
        EventLog log(&widget);
        QVERIFY(delegateOf("QWidget")->click(WidgetInput::wrapped(&widget)));
        // Waiting for the full count makes the access by index below valid. A press line holds the
        // position, the button, the buttons held and the modifiers.
        QTRY_COMPARE(log.lines.size(), 3);
        QCOMPARE(log.lines.at(1), QStringLiteral("press 20,15 1 1 0"));
        log.lines.clear();
        // The base order: button, then modifiers.
        QVERIFY(delegateOf("QWidget")->doubleClick(WidgetInput::wrapped(&widget), 3, 4, Qt::RightButton, 0));
        // Five lines for a double click, with the double event at index 3. The log was cleared
        // above, so the index counts from this call.
        QTRY_COMPARE(log.lines.size(), 5);
        QCOMPARE(log.lines.at(3), QStringLiteral("double 3,4 2 2 0"));
    }

    void mousePress()
    {
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        // A release without a press before it.
        QVERIFY(!delegateOf("QWidget")->mousePress(WidgetInput::wrapped(&widget), 6, 7, Qt::LeftButton, 0, false)
                     .isError());
        // The last argument, false, asks for a release. Its line shows button 1 and no buttons
        // held, and no press is made up in front of it.
        QTRY_COMPARE(log.lines, QStringList{"release 6,7 1 0 0"});
        // An empty handle is refused through the returned result, not through the Inspector's last
        // error.
        const auto none = delegateOf("QWidget")->mousePress(SharedPtr<Object>(), 1, 1, 1, 0, true);
        QCOMPARE(none.errorMessage(), QStringLiteral("Could not replay mousePress on null widget"));
    }

    // What counts is whether the policy includes focus by click: TabFocus is refused, ClickFocus
    // and StrongFocus, which contains it, are accepted. In the last row the target would accept,
    // but its proxy takes focus by Tab alone.
    void setFocus_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("proxyPolicy"); // -1 without a proxy
        QTest::addColumn<QString>("error");
        QTest::newRow("no focus") << int(Qt::NoFocus) << -1 << "Cannot set focus on widget which does not accept focus";
        QTest::newRow("tab only") << int(Qt::TabFocus) << -1 << "Cannot set focus on widget which does not accept focus";
        QTest::newRow("click") << int(Qt::ClickFocus) << -1 << "";
        QTest::newRow("strong") << int(Qt::StrongFocus) << -1 << "";
        QTest::newRow("proxy refuses")
            << int(Qt::StrongFocus) << int(Qt::TabFocus)
            << "Cannot set focus on widget whose focusProxy does not accept focus";
    }

    void setFocus()
    {
        QFETCH(int, policy);
        QFETCH(int, proxyPolicy);
        QFETCH(QString, error);
        QtHookFixture fixture;
        QWidget window;
        QLineEdit other(&window);
        QWidget target(&window);
        QLineEdit proxy(&window);
        target.setFocusPolicy(Qt::FocusPolicy(policy));
        // Qt::NoFocus is 0 and a valid policy for a proxy, so only a negative value can mean that
        // there is none.
        if (proxyPolicy >= 0) {
            proxy.setFocusPolicy(Qt::FocusPolicy(proxyPolicy));
            target.setFocusProxy(&proxy);
        }
        QVERIFY(WidgetInput::show(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Another widget holds the focus first. A refused call must leave it there, and an
        // accepted one must visibly take it away.
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        const FunctionCallResult<void> result = delegateOf("QWidget")->setFocus(WidgetInput::wrapped(&target));
        QCOMPARE(result.errorMessage(), error);
        // An empty error stands for success, so the two widgets have the focus in exactly opposite
        // cases.
        QCOMPARE(target.hasFocus(), error.isEmpty());
        QCOMPARE(other.hasFocus(), !error.isEmpty());
    }

    // Qt shows a main window's tool-bar overflow here as a menu, whose own
    // loop would hold the call and which never shows the hidden widget: the
    // visibility step refuses it instead of clicking. The animation setting
    // is left as it was.
    void toolBarOverflowMenu()
    {
        QtHookFixture fixture;
        QMainWindow window;
        // Set to a known value, so that the check at the end can tell whether the call put it
        // back.
        window.setAnimated(true);
        QToolBar *bar = window.addToolBar(QStringLiteral("tools"));
        // Thirty actions do not fit into a window 200 wide, so some of their buttons stay hidden
        // behind the overflow button.
        for (int i = 0; i < 30; ++i)
            bar->addAction(QStringLiteral("Action number %1").arg(i));
        QVERIFY(WidgetInput::show(window, QSize(200, 100)));
        QToolButton *hidden = nullptr;
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            // The overflow button is a QToolButton too and must not be taken for a hidden action.
            // The loop keeps the last match, and any hidden one will do.
            if (!button->isVisible() && !button->inherits("QToolBarExtension"))
                hidden = button;
        }
        QVERIFY(hidden);
        auto *extension = qobject_cast<QToolButton *>(FObject::findChildByInheritance(bar, "QToolBarExtension"));
        // Makes sure that the overflow really is a menu here, as the expected refusal depends on
        // it.
        QVERIFY(extension && extension->menu());
        QVERIFY(!delegateOf("QWidget")->click(WidgetInput::wrapped(hidden)));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Could not ensure visibility for clicking on object of type QToolButton"));
        QVERIFY(window.isAnimated());
        // A popup left open would catch the input of later tests.
        QVERIFY(!QApplication::activePopupWidget());
    }

    void toolBarOutsideAMainWindow()
    {
        QtHookFixture fixture;
        QWidget holder;
        QToolBar bar(&holder);
        for (int i = 0; i < 30; ++i)
            bar.addAction(QStringLiteral("Action number %1").arg(i));
        // No main window lays this bar out, so it gets its size by hand, too narrow for its thirty
        // actions.
        bar.resize(150, 30);
        QVERIFY(WidgetInput::show(holder, QSize(150, 40)));
        QToolButton *hidden = nullptr;
        for (QToolButton *button : bar.findChildren<QToolButton *>()) {
            if (!button->isVisible() && !button->inherits("QToolBarExtension"))
                hidden = button;
        }
        QVERIFY(hidden);
        // The refusal has the same text as inside a main window.
        QVERIFY(!delegateOf("QWidget")->click(WidgetInput::wrapped(hidden)));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Could not ensure visibility for clicking on object of type QToolButton"));
    }

    void readiness()
    {
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        QVERIFY(!delegateOf("QWidget")->ensureReady(WidgetInput::wrapped(&widget)).isError());
        // The same widget was ready a moment ago, so being disabled is the sole reason for the
        // refusal.
        widget.setEnabled(false);
        QVERIFY(delegateOf("QWidget")->ensureReady(WidgetInput::wrapped(&widget)).errorMessage().endsWith(
            QLatin1String("' is disabled")));
    }

    // Unhandled touch reaches the widgets as mouse input.
    void taps_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("received");
        // Both coordinates at -1 mean the centre, which is 20,15 in a child of 40 by 30. With -1
        // for x alone the point is taken as it is: -1,5 in a child placed at 20,20 is 19,25 in the
        // window, just left of the child.
        QTest::newRow("centre") << QPoint(-1, -1) << "child" << QPoint(20, 15);
        QTest::newRow("x alone is -1") << QPoint(-1, 5) << "window" << QPoint(19, 25);
    }

    void taps()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, target);
        QFETCH(QPoint, received);
        QtHookFixture fixture;
        QWidget window;
        QWidget child(&window);
        child.setGeometry(20, 20, 40, 30);
        QVERIFY(WidgetInput::show(window));
        // Both widgets are logged, since the tap outside the child lands on the window.
        EventLog onWindow(&window);
        EventLog onChild(&child);
        QVERIFY(!delegateOf("QWidget")->tapObject(WidgetInput::wrapped(&child), at.x(), at.y(), 0, 0).isError());
        EventLog &log = target == QLatin1String("child") ? onChild : onWindow;
        QTRY_VERIFY(!log.lines.filter(QStringLiteral("press")).isEmpty());
        // Cuts the second field out of the line: "press 20,15 1 1 0" gives "20,15". The wait above
        // makes sure that there is a first line.
        QCOMPARE(log.lines.filter(QStringLiteral("press")).first().section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("%1,%2").arg(received.x()).arg(received.y()));
    }
};

QTEST_MAIN(tst_WidgetDelegates)
#include "tst_widgetdelegates.moc"
