/*
 * Calls the script functions that click, type, scroll, spin and set focus or window state, and
 * checks their effect on real widgets. The same work is reached by several ways in:
 * implementations that take a wrapped object, forms that take a raw argument array with a name or
 * a widget pointer first, forms that take an object list, and the runner's global call, which
 * passes ids. outcome() turns a result into "<done>" or the error text, so a test compares
 * strings. Tests with names need the window and naming set up by Scene, or a seam with a naming
 * scheme.
 */
#include "clickbutton.h"
#include "hidekeyboard.h"
#include "hook.h"
#include "globalcallfixture.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "mouseclick.h"
#include "nativemouseclick.h"
#include "primitive.h"
#include "qtwrapperregistration.h"
#include "recordingnativeinterface.h"
#include "runnerglobalcall.h"
#include "scroll.h"
#include "setfocus.h"
#include "setwindowstate.h"
#include "spinupdown.h"
#include "typetext.h"
#include "widgetinputfixture.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// The global functions on widgets.
class tst_WidgetFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the registration of classes and functions
    // is done a single time for all of them.
    void initTestCase()
    {
        WidgetInput::registerOnce();
        new WindowStateClass;
        initQtFunctions();
    }

    // The function column is a key for call() below, which picks the implementation and its fixed
    // arguments.
    void nullObjects_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("error");
        QTest::newRow("clickButton") << "clickButton" << "Can't click on null object of type QWidget";
        QTest::newRow("mouseClick") << "mouseClick" << "Can't click on null object of type QWidget";
        QTest::newRow("mouseClick at") << "mouseClick at" << "Can't click on null object of type QWidget";
        QTest::newRow("doubleClick") << "doubleClick" << "Can't doubleclick on null object of type QWidget";
        QTest::newRow("doubleClick at") << "doubleClick at" << "Can't doubleclick on null object of type QWidget";
        QTest::newRow("setFocus") << "setFocus" << "Cannot set focus on null object";
        QTest::newRow("type") << "type" << "Can't type on null object of type QWidget";
        QTest::newRow("nativeMouseClick") << "nativeMouseClick" << "Can't click on null/invalid object of type QWidget";
    }

    void nullObjects()
    {
        QFETCH(QString, function);
        QFETCH(QString, error);
        QtHookFixture fixture;
        // This handle has a type but no object behind it, so the errors can still name QWidget.
        // emptyHandles() covers the handle that has neither.
        const SharedPtr<Object> null = Inspector::self()->createNull(widgetClass());
        QCOMPARE(outcome(call(function, null)), error);
    }

    // An empty handle is never looked into.
    void emptyHandles()
    {
        QtHookFixture fixture;
        // There is no type to ask for a name, so the message ends after "type " with a blank.
        QCOMPARE(outcome(clickButtonImpl(SharedPtr<Object>())), QStringLiteral("Can't click on null object of type "));
        QCOMPARE(outcome(setFocusImpl(SharedPtr<Object>())), QStringLiteral("Cannot set focus on null object"));
        QCOMPARE(outcome(typeTextImpl(SharedPtr<Object>(), QStringLiteral("x"))),
                 QStringLiteral("Can't type on null object of type "));
        // A list without a first element is answered like an empty handle and must not be indexed.
        QCOMPARE(outcome(mouseClickSimpleByObject(ObjectList(), nullptr)),
                 QStringLiteral("Can't click on null object of type "));
    }

    // An int has no interaction delegate, so the function itself has to refuse. The texts differ
    // by function, and the row for type expects the wording of a click.
    void noDelegate_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("error");
        QTest::newRow("clickButton") << "clickButton" << "Don't know how to click on an object of type int";
        QTest::newRow("mouseClick") << "mouseClick" << "Don't know how to click on an object of type int";
        QTest::newRow("doubleClick at") << "doubleClick at" << "Don't know how to doubleclick on an object of type int";
        QTest::newRow("setFocus") << "setFocus" << "object has no interaction delegate";
        QTest::newRow("type") << "type" << "Don't know how to click on an object of type int";
    }

    void noDelegate()
    {
        QFETCH(QString, function);
        QFETCH(QString, error);
        QtHookFixture fixture;
        QCOMPARE(outcome(call(function, wrap(5))), error);
    }

    // A QObject reaches the fallback delegate; a widget the widget delegate.
    void delegatesAnswer()
    {
        QtHookFixture fixture;
        QObject plain;
        // Unlike the int above, a plain QObject does have a delegate, and the wording of the error
        // shows that the delegate gave the answer.
        QCOMPARE(outcome(clickButtonImpl(WidgetInput::wrapped(&plain))),
                 QStringLiteral("Cannot click on an object of type QObject"));
        QCOMPARE(outcome(setFocusImpl(WidgetInput::wrapped(&plain))),
                 QStringLiteral("Cannot set focus on an object of type QObject"));
        QWidget widget;
        // A widget without a focus policy draws an error that the QObject delegate does not give,
        // which proves that the widget delegate was reached.
        widget.setFocusPolicy(Qt::NoFocus);
        QVERIFY(WidgetInput::show(widget));
        QCOMPARE(outcome(setFocusImpl(WidgetInput::wrapped(&widget))),
                 QStringLiteral("Cannot set focus on widget which does not accept focus"));
    }

    void unresolvedNameKeepsTheLookupsError()
    {
        Scene scene;
        QVERIFY(scene.shown());
        Inspector::self()->setError(QString());
        // The failing lookup is made once on its own to learn its message. The functions must then
        // leave exactly this text and not replace it with one of their own.
        QVERIFY(!Inspector::self()->findObject(QStringLiteral("top.nowhere")));
        const QString lookup = Inspector::self()->lastError();
        QVERIFY(lookup.contains(QLatin1String("nowhere")));
        Inspector::self()->setError(QString());
        // The raw array holds the name, x, y, the modifier and the button, in this order.
        RawArgs args(QStringLiteral("top.nowhere"), {1, 2, 0, 1});
        QVERIFY(!mouseClickByName(args.data(), nullptr));
        QCOMPARE(Inspector::self()->lastError(), lookup);
        // Cleared again, or the error left by mouseClickByName would satisfy the check for
        // clickButtonByName.
        Inspector::self()->setError(QString());
        QVERIFY(!clickButtonByName(args.data(), nullptr));
        QCOMPARE(Inspector::self()->lastError(), lookup);
    }

    void clicksByNameAndList()
    {
        Scene scene;
        // The target is 80 by 40 at 10,10 in the scene. The positions below are relative to the
        // target, not to the window.
        auto *target = scene.add<QWidget>("target", QRect(10, 10, 80, 40));
        QVERIFY(scene.shown());
        // With tracking on, moves without a held button reach the log as well, which is why the
        // checks filter for the press or double lines.
        target->setMouseTracking(true);
        EventLog log(target);
        // The name form passes the script's right button unchanged.
        RawArgs args(QStringLiteral("top.target"), {3, 4, 0, int(Qt::RightButton)});
        QCOMPARE(outcome(mouseClickByName(args.data(), nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(log.lines.filter(QStringLiteral("press")), QStringList{"press 3,4 2 2 0"});
        // Three elements: no modifier, the left button.
        log.lines.clear();
        // The descriptor made here belongs to the test, which deletes it below. Its list form
        // takes the object first, then the numbers.
        GlobalMethod *method = createMouseClickOCMBMethod(QStringLiteral("QWidget"));
        QCOMPARE(outcome(method->listFunction()(listOf(WidgetInput::wrapped(target), {7, 8}), nullptr)),
                 QStringLiteral("<done>"));
        QTRY_COMPARE(log.lines.filter(QStringLiteral("press")), QStringList{"press 7,8 1 1 0"});
        delete method;
        // The centre with the left button, by name.
        log.lines.clear();
        RawArgs name(QStringLiteral("top.target"), {});
        QCOMPARE(outcome(doubleClickSimpleByName(name.data(), nullptr)), QStringLiteral("<done>"));
        // Half of 80 by 40 gives 40,20. Button 1 is the left one, which the short form uses by
        // itself.
        QTRY_COMPARE(log.lines.filter(QStringLiteral("double")), QStringList{"double 40,20 1 1 0"});
    }

    // The runner's way in: the registered overload by the argument's class.
    void throughTheRunner()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        TestSupport::RunnerGlobalCall runner(seam);
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        // Arguments travel as ids, so the widget and each number are first turned into an id and
        // the call gets the ids.
        const int object = runner.object(WidgetInput::wrapped(&widget));
        // The order is x, y, modifier and button. The class name at the end selects the overload
        // for QWidget.
        runner.call(QStringLiteral("mouseClick"),
                    {object, runner.integer(5), runner.integer(6), runner.integer(0), runner.integer(1)},
                    QStringLiteral("QWidget"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(log.lines.filter(QStringLiteral("press")), QStringList{"press 5,6 1 1 0"});
    }

    // The runner's case: it finds the Next button by its name, clicks it, types a path into the next page's field and
    // maximizes the window.
    void wizardThroughTheRunner()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        TestSupport::RunnerGlobalCall runner(seam);
        seam.setNamingScheme(1);
        QWidget window;
        window.setObjectName(QStringLiteral("wizard"));
        // The first page is the label, index 0, and the line edit is on page 1. It stays hidden
        // until Next has been clicked, so the click has to come before the typing.
        auto *pages = new QStackedWidget(&window);
        pages->setGeometry(0, 0, 300, 150);
        pages->addWidget(new QLabel(QStringLiteral("Welcome")));
        auto *folder = new QLineEdit;
        folder->setObjectName(QStringLiteral("targetFolder"));
        pages->addWidget(folder);
        auto *next = new QPushButton(QStringLiteral("Next"), &window);
        next->setObjectName(QStringLiteral("next"));
        next->setGeometry(200, 160, 80, 30);
        connect(next, &QPushButton::clicked, pages, [pages] { pages->setCurrentIndex(1); });
        QVERIFY(WidgetInput::show(window, QSize(300, 200)));

        const QVariant button = runner.reply(QStringLiteral("objectFind"),
                                             {QStringLiteral("wizard.next")});
        // The reply carries an id. Resolving it through the hook must lead back to the very same
        // button, not just to one with an equal name.
        const SharedPtr<Object> found = seam.hook()->objectById(runner.idOf(button));
        QVERIFY2(found && found->data() == next, qPrintable(button.toString() + runner.lastError()));
        // Its text property is the button's (the value itself needs the
        // QString class, which this test does not make).
        QVERIFY(found->type()->property(QStringLiteral("text")));

        // The overload is chosen by the class named here, a base class of the actual QPushButton.
        runner.call(QStringLiteral("clickButton"), {runner.idOf(button)}, QStringLiteral("QAbstractButton"));
        QCOMPARE(runner.lastError(), QString());
        // Waits for the effect of the click, the page change, since the call may return before the
        // button has handled it.
        QTRY_COMPARE(pages->currentIndex(), 1);

        const QString path = QStringLiteral("/opt/sdk/Tools 1.0");
        const int field = runner.object(WidgetInput::wrapped(folder));
        // The text is first created as a char* value on the hook's side, and the call then passes
        // its id. The path has a space and slashes but no brackets, so it is typed character by
        // character.
        const int typed = runner.idOf(runner.reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), path}));
        // Drops the messages of the earlier steps, so that the one release counted below belongs
        // to the typing.
        seam.clearMessages();
        runner.call(QStringLiteral("type"), {field, typed}, QStringLiteral("QWidget"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(folder->text(), path);
        QTRY_COMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);

        // State 2 is maximize, as in the rows of windowStates_data().
        runner.call(QStringLiteral("setWindowState"), {runner.object(WidgetInput::wrapped(&window)), runner.integer(2)},
                    QStringLiteral("QWidget"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(window.windowState(), Qt::WindowMaximized);
    }

    void descriptors()
    {
        // The descriptors for names are shared: asking twice gives the same pointer, so a caller
        // must not delete it. Those for objects are made anew on each call and belong to the
        // caller, hence the unique_ptr below.
        QCOMPARE(clickButtonByNameMethod(), clickButtonByNameMethod());
        QCOMPARE(mouseClickOCMBByNameMethod(), mouseClickOCMBByNameMethod());
        std::unique_ptr<GlobalMethod> one(createClickButtonByObjectMethod(widgetClass()));
        std::unique_ptr<GlobalMethod> two(createClickButtonByObjectMethod(widgetClass()));
        QVERIFY(one.get() != two.get());
        QCOMPARE(one->signature().first().type(), widgetClass());
        QVERIFY(one->signature().first().attribute().isPointer());
        // Five arguments: the name, x, y, the modifier and the button. Index 3 is therefore the
        // modifier.
        QCOMPARE(mouseClickOCMBByNameMethod()->signature().size(), 5);
        QCOMPARE(std::next(mouseClickOCMBByNameMethod()->signature().begin(), 3)->name(), QStringLiteral("modifier"));
        QCOMPARE(typeTextByNameMethod()->name(), QStringLiteral("type"));
        QVERIFY(typeTextByNameMethod()->isStatic());
        // A class that is not known still yields a descriptor. The type of its first argument is
        // called "undefined" and is not null.
        std::unique_ptr<GlobalMethod> unknown(createMouseClickOMethod(QStringLiteral("NoSuchClass")));
        QCOMPARE(unknown->signature().first().type()->className(), QStringLiteral("undefined"));
    }

    // State 0 has a name, which the error quotes, but it is refused all the same. 7 and -3 have
    // none, so the quotes stay empty. A refused state must leave the window as it was.
    void windowStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("windowState");
        QTest::newRow("none") << 0 << "setWindowState: Unknown state 'None'." << int(Qt::WindowNoState);
        QTest::newRow("seven") << 7 << "setWindowState: Unknown state ''." << int(Qt::WindowNoState);
        QTest::newRow("negative") << -3 << "setWindowState: Unknown state ''." << int(Qt::WindowNoState);
        QTest::newRow("maximize") << 2 << "<done>" << int(Qt::WindowMaximized);
        QTest::newRow("fullscreen") << 4 << "<done>" << int(Qt::WindowFullScreen);
    }

    void windowStates()
    {
        QFETCH(int, state);
        QFETCH(QString, result);
        QFETCH(int, windowState);
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        // The object form takes the widget's own pointer as its first argument, not a wrapped
        // object.
        RawArgs args(static_cast<void *>(&widget), {state});
        QCOMPARE(outcome(setWindowStateByObject(args.data(), nullptr)), result);
        // Maximizing can take a moment to be reported, hence the retry. For a refused state the
        // comparison holds at once.
        QTRY_COMPARE(int(widget.windowState()), windowState);
        RawArgs none(static_cast<void *>(nullptr), {2});
        QCOMPARE(outcome(setWindowStateByObject(none.data(), nullptr)),
                 QStringLiteral("Cannot modify window state of null QWidget"));
    }

    // By name a scroll area stands for its viewport; by object for itself.
    void windowStateOfAScrollArea()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        QScrollArea area;
        area.setObjectName(QStringLiteral("area"));
        QVERIFY(WidgetInput::show(area));
        // The name leads to the viewport, so the call succeeds and yet the area's own window state
        // does not change.
        RawArgs byName(QStringLiteral("area"), {2});
        QCOMPARE(outcome(setWindowStateByName(byName.data(), nullptr)), QStringLiteral("<done>"));
        // Leaves time for a wrong change of state to arrive before the area is checked.
        QTest::qWait(20);
        QCOMPARE(area.windowState(), Qt::WindowNoState);
        // The pointer is taken literally, so this time the area itself is maximized.
        RawArgs byObject(static_cast<void *>(&area), {2});
        QCOMPARE(outcome(setWindowStateByObject(byObject.data(), nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(area.windowState(), Qt::WindowMaximized);
    }

    // Qt and the native side number the buttons differently: right is 2 in Qt and 4 natively,
    // middle is 4 in Qt and 2 natively, and left is 1 in both. Button 8 is refused.
    void nativeClicks_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("native"); // -1: no click
        QTest::newRow("right") << 0 << 2 << "<done>" << 4;
        QTest::newRow("middle") << 0 << 4 << "<done>" << 2;
        QTest::newRow("Shift is not pressed") << int(Qt::ShiftModifier) << 1 << "<done>" << 1;
        QTest::newRow("another button") << 0 << 8 << "Invalid button 8" << -1;
    }

    void nativeClicks()
    {
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(QString, result);
        QFETCH(int, native);
        QtHookFixture fixture;
        // Declared before the seam, which gets its address, so that it outlives the seam.
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        // Showing the widget may have left calls of its own, and the list is compared as a whole.
        plugin.native()->clearCalls();
        // An error left from before must not turn a good click into a failure, and the refusal of
        // button 8 must replace it.
        Inspector::self()->setError(QStringLiteral("stale"));
        const ObjectList args = listOf(WidgetInput::wrapped(&widget), {5, 5, modifiers, button});
        QCOMPARE(outcome(nativeMouseClickByObject(args, nullptr)), result);
        // The native side works in screen coordinates, so the widget's 5,5 is mapped before it is
        // compared.
        const QPoint at = widget.mapToGlobal(QPoint(5, 5));
        // The plain native click: a move, a press and a release, no modifier keys.
        const QString point = QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
        // For the right button this gives a move to the point, then "pointerButton 4 1" and
        // "pointerButton 4 0", both at the same point. The figure after the button is 1 for down
        // and 0 for up.
        const QStringList clicked{QStringLiteral("pointerMove ") + point,
                                  QStringLiteral("pointerButton %1 1 %2 1").arg(native).arg(point),
                                  QStringLiteral("pointerButton %1 0 %2 1").arg(native).arg(point)};
        // With an invalid button not even the move may be sent.
        QCOMPARE(plugin.native()->calls(), native < 0 ? QStringList() : clicked);
    }

    void scrollTo()
    {
        Scene scene;
        auto *bar = scene.add<QScrollBar>("bar");
        bar->setRange(0, 100);
        auto *area = scene.add<QScrollArea>("area", QRect(0, 40, 100, 100));
        QVERIFY(scene.shown());
        // Collects the bar's signals in the order they come, as that order is what is being
        // checked.
        QStringList seen;
        connect(bar, &QAbstractSlider::sliderPressed, this, [&] { seen << QStringLiteral("pressed"); });
        connect(bar, &QAbstractSlider::valueChanged, this, [&](int value) {
            seen << QStringLiteral("value %1 %2").arg(value).arg(bar->isSliderDown());
        });
        connect(bar, &QAbstractSlider::sliderReleased, this, [&] { seen << QStringLiteral("released"); });
        RawArgs byName(QStringLiteral("top.bar"), {42});
        QCOMPARE(outcome(scrollToByName(byName.data(), nullptr)), QStringLiteral("<done>"));
        // The value changes while the slider is down, as in a drag by hand, so an application that
        // reacts to press and release sees both. This is compared without a retry, so the signals
        // must have come before the call returns.
        QCOMPARE(seen, (QStringList{"pressed", "value 42 1", "released"}));
        RawArgs onArea(QStringLiteral("top.area"), {42});
        // The scroll area is not itself a scroll bar, and the function does not look for one
        // inside it.
        QCOMPARE(outcome(scrollToByName(onArea.data(), nullptr)), QStringLiteral("scrollTo: not a scrollable widget"));
        RawArgs none(static_cast<void *>(nullptr), {1});
        QCOMPARE(outcome(scrollToByQWidget(none.data(), nullptr)), QStringLiteral("scrollTo: invalid widget"));
        Q_UNUSED(area);
    }

    // The object forms take any spin box, the name forms only a QSpinBox.
    void spin()
    {
        Scene scene;
        // A QDoubleSpinBox steps by 1.0 unless told otherwise, so one step up from 5 gives 6.0.
        auto *spin = scene.add<QDoubleSpinBox>("spin", QRect(0, 0, 120, 30));
        spin->setRange(0, 10);
        spin->setValue(5);
        auto *whole = scene.add<QSpinBox>("whole", QRect(0, 40, 120, 30));
        whole->setRange(0, 10);
        whole->setValue(5);
        QVERIFY(scene.shown());
        RawArgs up(static_cast<void *>(spin), {});
        QCOMPARE(outcome(spinUpByObject(up.data(), nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(spin->value(), 6.0);
        RawArgs byName(QStringLiteral("top.spin"), {});
        // The name resolves, but the widget it leads to is of the wrong class. The error names
        // both the class found and the name.
        QCOMPARE(outcome(spinUpByName(byName.data(), nullptr)),
                 QStringLiteral("invalid type (QDoubleSpinBox) for object name 'top.spin'"));
        RawArgs down(QStringLiteral("top.whole"), {});
        QCOMPARE(outcome(spinDownByName(down.data(), nullptr)), QStringLiteral("<done>"));
        // One step down from 5.
        QTRY_COMPARE(whole->value(), 4);
        RawArgs none(static_cast<void *>(nullptr), {});
        QCOMPARE(outcome(spinDownByObject(none.data(), nullptr)), QStringLiteral("Tried to spin on null spinbox"));
    }

    void typeByName()
    {
        Scene scene;
        auto *edit = scene.add<QLineEdit>("edit", QRect(0, 0, 150, 30));
        QVERIFY(scene.shown());
        scene.seam.clearMessages();
        // The raw array points into these byte arrays, so they have to live until the call has
        // returned. Brackets in the middle of a text are plain characters and are typed as they
        // stand.
        QByteArray name("top.edit"), text("Hi <there>");
        void *args[] = {name.data(), text.data()};
        QCOMPARE(outcome(typeTextByName(args, nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(edit->text(), QStringLiteral("Hi <there>"));
        // The call is open as soon as the function returns. Its end follows once the event loop
        // has run, hence the retry on the next count.
        QCOMPARE(scene.seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        QTRY_COMPARE(scene.seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
    }

    void hideTheKeyboard()
    {
        QtHookFixture fixture;
        // Neither the arguments nor the second parameter is needed, so both are null. The second
        // call checks that hiding again is no error.
        QCOMPARE(outcome(hideKeyboard(nullptr, nullptr)), QStringLiteral("<done>"));
        QCOMPARE(outcome(hideKeyboard(nullptr, nullptr)), QStringLiteral("<done>"));
    }

private:
    // Maps the names in the data rows to the implementations. Where numbers are passed they are x
    // 1, y 2, no modifier and the left button. A new row needs a branch here, because an unknown
    // name falls through to an empty handle.
    SharedPtr<Object> call(const QString &function, SharedPtr<Object> object)
    {
        if (function == QLatin1String("clickButton"))
            return clickButtonImpl(object);
        if (function == QLatin1String("mouseClick"))
            return mouseClickSimpleImpl(object);
        if (function == QLatin1String("mouseClick at"))
            return mouseClickImpl(object, 1, 2, 0, 1);
        if (function == QLatin1String("doubleClick"))
            return doubleClickSimpleImpl(object);
        if (function == QLatin1String("doubleClick at"))
            return doubleClickImpl(object, 1, 2, 0, 1);
        if (function == QLatin1String("setFocus"))
            return setFocusImpl(object);
        if (function == QLatin1String("type"))
            return typeTextImpl(object, QStringLiteral("x"));
        if (function == QLatin1String("nativeMouseClick"))
            return nativeMouseClickImpl(object, 1, 2, 0, 1);
        return SharedPtr<Object>();
    }
};

// The tests use widgets, so they need the QApplication that this macro creates. The moc file is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_WidgetFunctions)
#include "tst_widgetfunctions.moc"
