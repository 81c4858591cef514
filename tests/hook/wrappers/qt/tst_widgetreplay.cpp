#include "delegatefactory.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "recordingnativeinterface.h"
#include "replay_widget.h"
#include "widgetinputfixture.h"
#include "xcbchild.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
const char ChildVariable[] = "TST_WIDGETREPLAY_XCB";
const int Shift = int(Qt::ShiftModifier);

QByteArray nativeSettings()
{
    return QByteArrayLiteral("[General]\nReplayDelay = 1\nUseNativeMouseEvents = true\n");
}

// The clicks the native interface saw, without the pointer's travel.
QStringList nativeInput(const TestSupport::RecordingNativeInterface *native)
{
    QStringList out;
    for (const QString &call : native->calls()) {
        if (call.startsWith(QLatin1String("pointerMove")) || call.startsWith(QLatin1String("pointerButton"))
            || call.startsWith(QLatin1String("pointerClick")))
            out << call;
    }
    return out;
}
} // namespace

// Clicks, drags and context menus as the widget receives them.
class tst_WidgetReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WidgetInput::registerOnce(); }

    // The posted clicks and the corner once more on a private X server,
    // where a top-level shown without a window manager sits at (0, 0).
    void onXvfb()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("The child's own run");
        const XcbChildRun run =
            runOnXvfb(ChildVariable, {QStringLiteral("postedClicks"), QStringLiteral("cornerAtTheOrigin")}, 6);
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    void postedClicks_data()
    {
        QTest::addColumn<int>("clickCount");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("one left") << 1 << 0 << 1
                                  << QStringList{"move 5,6 0 0 0", "press 5,6 1 1 0", "release 5,6 1 0 0"};
        QTest::newRow("two right with Shift")
            << 2 << Shift << 2
            << QStringList{"move 5,6 0 0 0", "press 5,6 2 2 2000000", "release 5,6 2 0 2000000",
                           "double 5,6 2 2 2000000", "release 5,6 2 0 2000000"};
        QTest::newRow("none still presses once")
            << 0 << 0 << 1 << QStringList{"move 5,6 0 0 0", "press 5,6 1 1 0", "release 5,6 1 0 0"};
    }

    void postedClicks()
    {
        QFETCH(int, clickCount);
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(QStringList, received);
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        QVERIFY(clickImpl(&widget, 5, 6, modifiers, button, clickCount));
        QTRY_COMPARE(log.lines, received);
    }

    // A window's corner at the screen's origin is a place like any other.
    void cornerAtTheOrigin()
    {
        QtHookFixture fixture;
        QWidget widget;
        widget.move(0, 0);
        QVERIFY(WidgetInput::show(widget));
        if (widget.mapToGlobal(QPoint(0, 0)) != QPoint(0, 0))
            QSKIP("The platform placed the window elsewhere");
        EventLog log(&widget);
        QVERIFY(clickImpl(&widget, 0, 0, 0, Qt::LeftButton, 1));
        QTRY_COMPARE(log.lines, (QStringList{"move 0,0 0 0 0", "press 0,0 1 1 0", "release 0,0 1 0 0"}));
    }

    // A click into an item view lands on its viewport, at the same point.
    void itemViewViewport()
    {
        QtHookFixture fixture;
        QTreeView view;
        QVERIFY(WidgetInput::show(view, QSize(200, 150)));
        EventLog onView(&view);
        EventLog onViewport(view.viewport());
        QVERIFY(clickImpl(&view, 7, 8, 0, Qt::LeftButton, 1));
        QTRY_COMPARE(onViewport.lines.size(), 3);
        QCOMPARE(onViewport.lines.at(1), QStringLiteral("press 7,8 1 1 0"));
        QVERIFY(onView.lines.filter(QStringLiteral("press")).isEmpty());
    }

    // The check box's own click area, not the widget's centre.
    void checkBoxClickArea()
    {
        QtHookFixture fixture;
        QCheckBox box(QStringLiteral("A rather long label for the box"));
        QVERIFY(WidgetInput::show(box, QSize(300, 40)));
        EventLog log(&box);
        auto *delegate = getDelegate<InteractionDelegate>(Inspector::self()->type(QStringLiteral("QCheckBox")));
        QVERIFY(delegate);
        QVERIFY(delegate->clickButton(WidgetInput::wrapped(&box)));
        QTRY_VERIFY(box.isChecked());
        const QStringList presses = log.lines.filter(QStringLiteral("press"));
        QCOMPARE(presses.size(), 1);
        const int x = presses.first().section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 0, 0).toInt();
        QVERIFY2(x < box.width() / 2, qPrintable(presses.first()));
        QCOMPARE(log.lines.last(), QStringLiteral("release %1 1 0 0").arg(presses.first().section(' ', 1, 1)));
    }

    void drags_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("no button moves only") << 0 << 0 << QStringList{"move 5,5 0 0 0", "move 15,7 0 0 0"};
        QTest::newRow("left with Shift")
            << Shift << 1
            << QStringList{"move 5,5 0 0 0", "press 5,5 1 1 2000000", "move 15,7 0 1 2000000",
                           "release 15,7 1 0 2000000"};
    }

    void drags()
    {
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(QStringList, received);
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        QVERIFY(dragItemImpl(&widget, 5, 5, 10, 2, modifiers, button, 0));
        QTRY_COMPARE(log.lines, received);
        QVERIFY(!dragItemImpl(nullptr, 0, 0, 1, 1, 0, 1, 0));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("dragItem: invalid widget"));
    }

    // Button bits in the modifiers are dropped; the right button stays down.
    void contextMenu()
    {
        QtHookFixture fixture;
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        QVERIFY(openContextMenuImpl(&widget, 4, 3, Shift | int(Qt::LeftButton) | int(Qt::MiddleButton)));
        QTRY_COMPARE(log.lines, (QStringList{"move 4,3 0 0 0", "press 4,3 2 2 2000000", "context 4,3 2000000"}));
        QTest::qWait(20);
        QCOMPARE(log.lines.size(), 3);
    }

    void nativeClicks_data()
    {
        QTest::addColumn<int>("clickCount");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("steps"); // after the move
        QTest::newRow("none moves only") << 0 << 1 << QStringList{};
        QTest::newRow("right is native 4") << 1 << 2 << QStringList{"pointerButton 4 1 1", "pointerButton 4 0 1"};
        QTest::newRow("middle twice") << 2 << 4
                                      << QStringList{"pointerButton 2 1 1", "pointerButton 2 0 1",
                                                     "pointerButton 2 1 1", "pointerButton 2 0 1"};
    }

    void nativeClicks()
    {
        QFETCH(int, clickCount);
        QFETCH(int, button);
        QFETCH(QStringList, steps);
        QtHookFixture fixture(nativeSettings());
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        plugin.native()->clearCalls();
        QVERIFY(clickImpl(&widget, 5, 6, 0, button, clickCount));
        const QPoint global = widget.mapToGlobal(QPoint(5, 6));
        QCOMPARE(nativeInput(plugin.native()),
                 QStringList{QStringLiteral("pointerMove %1 %2").arg(global.x()).arg(global.y())} + steps);
        QTest::qWait(20);
        QVERIFY(log.mouseLines().filter(QStringLiteral("press")).isEmpty());
    }

    void nativeFailureIsTheError()
    {
        QtHookFixture fixture(nativeSettings());
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        plugin.native()->failWith(QStringLiteral("pointerButton"), QStringLiteral("no buttons here"));
        QPushButton button(QStringLiteral("OK"));
        QVERIFY(WidgetInput::show(button));
        QVERIFY(!clickImpl(&button, 1, 1, 0, Qt::LeftButton, 1));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("no buttons here"));
        plugin.native()->clearCalls();
        Inspector::self()->setError(QString());
        QVERIFY(!clickButton(&button));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("no buttons here"));
        const QPoint centre = button.mapToGlobal(button.rect().center());
        QCOMPARE(nativeInput(plugin.native()).first(),
                 QStringLiteral("pointerMove %1 %2").arg(centre.x()).arg(centre.y()));
    }

    // Hidden, disabled or under a modal dialog: nothing is sent.
    void refusedWhenNotReady()
    {
        QtHookFixture fixture;
        QWidget hidden;
        QVERIFY(!clickImpl(&hidden, 1, 1, 0, 1, 1));
        QVERIFY(Inspector::self()->lastError().endsWith(QLatin1String("' is hidden")));

        QWidget widget;
        QVERIFY(WidgetInput::show(widget));
        EventLog log(&widget);
        QWidget modal;
        modal.setWindowModality(Qt::ApplicationModal);
        QVERIFY(WidgetInput::show(modal));
        QVERIFY(!clickImpl(&widget, 1, 1, 0, 1, 1));
        QVERIFY2(Inspector::self()->lastError().endsWith(QLatin1String("' is blocked by a modal dialog")),
                 qPrintable(Inspector::self()->lastError()));
        QVERIFY(!openContextMenuImpl(&widget, 1, 1, 0));
        // A drag does not look.
        QVERIFY(dragItemImpl(&widget, 1, 1, 2, 2, 0, 1, 0));
        QTRY_COMPARE(log.lines.filter(QStringLiteral("press")).size(), 1);
    }
};

QTEST_MAIN(tst_WidgetReplay)
#include "tst_widgetreplay.moc"
