#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "notifycallback.h"
#include "objecthighlighter.h"
#include "objectname.h"
#include "qtplatformplugin.h"
#include "qtwrapperregistration.h"
#include "recordingnativeinterface.h"
#include "runnerglobalcall.h"
#include "widgetinputfixture.h"

#include <QtCore/QDir>
#include <QtGui/QPointingDevice>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtTest/QtTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using TestSupport::HookTestSeam;
using TestSupport::RecordingPlatformPlugin;

// A widget whose items are found by position, as an item view's are.
class Cells : public QWidget
{
    Q_OBJECT
};

namespace {

// A cell's child widget is the item at any point of it.
class CellsGeometry : public QWidgetGeometryDelegate
{
public:
    CellsGeometry() : QWidgetGeometryDelegate(QStringLiteral("Cells")) {}
    SharedPtr<Object> childAt(SharedPtr<Object> object, int, int) override
    {
        const QWidget *cells = unwrapQObject<QWidget>(object);
        QWidget *item = cells ? cells->findChild<QWidget *>() : nullptr;
        return item ? wrapQObject(item) : SharedPtr<Object>();
    }
};

// Labels are named by their type, text and window.
const QByteArray LabelNames = R"(<objectdescriptors>
  <descriptor><type name="QLabel"/>
    <realidentifiers><property>type</property><property>text</property><object>window</object>
      </realidentifiers></descriptor>
  <descriptor><type name="QWidget"/>
    <realidentifiers><property>type</property><property>name</property></realidentifiers></descriptor>
</objectdescriptors>)";

// Qt delivers what the adapter lets through.
bool deliver(void *, QObject *, QEvent *)
{
    return false;
}

QString boundsLine(QWidget *widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("setGeometry %1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(widget->width()).arg(
        widget->height());
}

// A top-level "top" with a group box holding a label.
struct HighlightScene
{
    QWidget top;
    QGroupBox *box = nullptr;
    QLabel *label = nullptr;

    HighlightScene()
    {
        top.setObjectName(QStringLiteral("top"));
        box = new QGroupBox(QStringLiteral("Options"), &top);
        box->setGeometry(10, 10, 200, 100);
        label = new QLabel(QStringLiteral("Name"), box);
        label->setGeometry(20, 30, 80, 20);
    }
    bool shown() { return WidgetInput::show(top, QSize(240, 140)); }
    QPoint labelCenter() const { return label->mapToGlobal(label->rect().center()); }
};

// The adapter, a hook whose plug-in records the frame's calls, and the scene.
struct Framing
{
    QtHookFixture fixture;
    RecordingPlatformPlugin plugin;
    HookTestSeam seam{&fixture.application(), &plugin};
    HighlightScene scene;
    QStringList calls() const { return plugin.highlighter()->calls(); }
};

void mouse(QWindow *window, const QPoint &global, QEvent::Type type)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, QPointF(window->mapFromGlobal(global)), QPointF(global), buttons, button, type);
}

QList<QEventPoint> touchPoints(const QList<QPoint> &globals, QEventPoint::State state)
{
    QList<QEventPoint> points;
    int id = 1;
    for (const QPoint &global : globals) {
        QEventPoint point(id++, state, QPointF(global), QPointF(global));
        points.append(point);
    }
    return points;
}

} // namespace

// Framing the object under the pointer, and picking it for the runner.
class tst_ObjectHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The classes and delegates of the hook's start-up.
        QtHookFixture::registerOnce([] {
            initQtTypes();
            initQtDelegates();
            for (const QMetaObject *meta : {&QObject::staticMetaObject, &QWidget::staticMetaObject,
                                            &QLabel::staticMetaObject, &QGroupBox::staticMetaObject,
                                            &QFrame::staticMetaObject, &Cells::staticMetaObject})
                QtClass::wrapClass(meta);
            new CellsGeometry;
        });
    }

    void supportsHighlight_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("supported");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("hidden widget") << "hidden" << false;
        QTest::newRow("shown widget") << "shown" << true;
        QTest::newRow("not a widget") << "qobject" << true;
    }

    void supportsHighlight()
    {
        QFETCH(QString, object);
        QFETCH(bool, supported);
        QtHookFixture fixture;
        HighlightScene scene;
        QVERIFY(scene.shown());
        QWidget hidden;
        QObject plain;
        SharedPtr<Object> wrapper;
        if (object == QLatin1String("hidden"))
            wrapper = WidgetInput::wrapped(&hidden);
        else if (object == QLatin1String("shown"))
            wrapper = WidgetInput::wrapped(scene.label);
        else if (object == QLatin1String("qobject"))
            wrapper = WidgetInput::wrapped(&plain);
        QCOMPARE(fixture.application().highlighter().supportsHighlight(wrapper), supported);
    }

    // The runner's requests: a frame without a tool tip, once per object.
    void highlightObject()
    {
        Framing f;
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        const SharedPtr<Object> label = WidgetInput::wrapped(f.scene.label);
        QVERIFY(!highlighter.highlightObject(label).isError());
        QCOMPARE(f.calls(), (QStringList{boundsLine(f.scene.label), QStringLiteral("show")}));
        QCOMPARE(f.plugin.highlighter()->toolTipMode(), WidgetHighlighter::NoToolTip);
        f.plugin.highlighter()->clearCalls();
        QVERIFY(!highlighter.highlightObject(WidgetInput::wrapped(f.scene.label)).isError());
        QCOMPARE(f.calls(), QStringList());
        QVERIFY(!highlighter.highlightObject(SharedPtr<Object>()).isError());
        QCOMPARE(f.calls(), QStringList{QStringLiteral("hide")});
        f.plugin.highlighter()->clearCalls();
        QVERIFY(!highlighter.highlightObject(SharedPtr<Object>()).isError());
        QCOMPARE(f.calls(), QStringList());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("error");
        QTest::newRow("off-screen") << "hidden" << "Invalid object geometry (invisible or off-screen)";
        QTest::newRow("no geometry") << "qobject" << "Missing geometry information for type";
    }

    // A failure leaves the frame as it was.
    void failures()
    {
        QFETCH(QString, object);
        QFETCH(QString, error);
        Framing f;
        QVERIFY(f.scene.shown());
        QWidget hidden;
        QObject plain;
        ObjectHighlighter highlighter;
        QVERIFY(!highlighter.highlightObject(WidgetInput::wrapped(f.scene.label)).isError());
        f.plugin.highlighter()->clearCalls();
        f.fixture.takeLog();
        const SharedPtr<Object> wrapper =
            WidgetInput::wrapped(object == QLatin1String("hidden") ? static_cast<QObject *>(&hidden) : &plain);
        QCOMPARE(highlighter.highlightObject(wrapper).errorMessage(), error);
        QCOMPARE(f.calls(), QStringList());
        QVERIFY(f.plugin.highlighter()->isVisible());
        const QString line =
            QStringLiteral("Cannot highlight object of type '%1': %2").arg(wrapper->className(), error);
        QVERIFY2(f.fixture.takeLog().contains(line.toUtf8()), qPrintable(line));
    }

    void displayOff()
    {
        Framing f;
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        highlighter.setDisplayHighlighter(false);
        QVERIFY(!highlighter.highlightObject(WidgetInput::wrapped(f.scene.label)).isError());
        QVERIFY(!highlighter.updateHighlightedWidget(true).isError());
        QCOMPARE(f.calls(), QStringList());
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("withName");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("class name") << 1 << false;
        QTest::newRow("real name and class") << 2 << true;
    }

    // The descent goes through the group box to the label.
    void toolTips()
    {
        QFETCH(int, style);
        QFETCH(bool, withName);
        Framing f;
        f.seam.setNamingScheme(0);
        f.fixture.application().parseDescriptorData(LabelNames);
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        highlighter.setTooltipStyle(HighlighterTooltipStyle(style));
        // Qt hands the input to the deepest widget.
        highlighter.updateHighlightedObject(f.scene.label, f.scene.labelCenter());
        QStringList expected;
        if (style == 0) {
            expected = QStringList{boundsLine(f.scene.label), QStringLiteral("show")};
        } else {
            QString tip = QStringLiteral("QLabel");
            if (withName) {
                const QString name = WidgetInput::wrapped(f.scene.label)->qualifiedName();
                QVERIFY2(name.contains(QLatin1String("window=")), qPrintable(name));
                ObjectName simplified(name);
                for (const char *key : {"aboveWidget", "buddy", "container", "leftWidget", "parentWidget", "window"})
                    simplified.removeProperty(QLatin1String(key));
                tip = simplified.qualifiedName() + QStringLiteral(" - QLabel");
                QVERIFY(!tip.contains(QLatin1String("window=")));
                QVERIFY(tip.contains(QLatin1String("Name")));
            }
            expected = QStringList{QStringLiteral("setToolTip ") + tip, QStringLiteral("updateToolTip"),
                                   boundsLine(f.scene.label), QStringLiteral("show")};
        }
        QCOMPARE(f.calls(), expected);
        QCOMPARE(int(f.plugin.highlighter()->toolTipMode()), style == 0 ? 0 : 1);
        // The same object again changes nothing.
        f.plugin.highlighter()->clearCalls();
        highlighter.updateHighlightedObject(f.scene.label, f.scene.labelCenter());
        QCOMPARE(f.calls(), QStringList());
    }

    // The frame goes down to the item a widget finds at the point.
    void descent()
    {
        Framing f;
        auto *cells = new Cells;
        cells->setParent(f.scene.box);
        cells->setGeometry(110, 30, 80, 60);
        auto *item = new QLabel(QStringLiteral("cell"), cells);
        item->setGeometry(5, 5, 30, 10);
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        highlighter.setTooltipStyle(NoTooltip);
        highlighter.updateHighlightedObject(cells, cells->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(f.calls(), (QStringList{boundsLine(item), QStringLiteral("show")}));
        // A viewport stands for its scroll area, and is not descended from.
        QScrollArea area(&f.scene.top);
        area.setGeometry(0, 0, 50, 50);
        area.show();
        f.plugin.highlighter()->clearCalls();
        highlighter.updateHighlightedObject(area.viewport(), area.viewport()->mapToGlobal(QPoint(1, 1)));
        QCOMPARE(f.calls(), (QStringList{boundsLine(&area), QStringLiteral("show")}));
    }

    // Blocked input through the adapter's notify: move, press and release
    // pick the label once.
    void picking()
    {
        Framing f;
        f.seam.setNamingScheme(0);
        QVERIFY(f.scene.shown());
        const NotifyCallback callback(&f.fixture.application(), deliver);
        EventLog log(f.scene.label);
        f.seam.setGuiBlocked(true);
        f.seam.setSpyGui(true);
        f.fixture.application().setPickingMode(true);
        f.seam.clearMessages();
        QWindow *window = f.scene.top.windowHandle();
        mouse(window, f.scene.labelCenter(), QEvent::MouseMove);
        QTRY_VERIFY(f.calls().contains(boundsLine(f.scene.label)));
        QVERIFY(f.calls().contains(QStringLiteral("setToolTip QLabel")));
        mouse(window, f.scene.labelCenter(), QEvent::MouseButtonPress);
        mouse(window, f.scene.labelCenter(), QEvent::MouseButtonRelease);
        const QString name = WidgetInput::wrapped(f.scene.label)->qualifiedName();
        QTRY_COMPARE(f.seam.messagesNamed(QStringLiteral("objectPicked")).size(), 1);
        QCOMPARE(f.seam.messagesNamed(QStringLiteral("objectPicked")).first().arguments, ArgumentList{name});
        QVERIFY(f.fixture.takeLog().contains(("Picking Object: " + name).toUtf8()));
        // Qt drops a release of a button that is not down: this one comes as
        // the application's own.
        QMouseEvent again(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(f.scene.labelCenter()), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.scene.label, &again);
        QVERIFY(f.fixture.takeLog().contains("Tried to pick null/invalid object"));
        QCOMPARE(f.seam.messagesNamed(QStringLiteral("objectPicked")).size(), 1);
        // The application saw none of it.
        QCOMPARE(log.mouseLines(), QStringList());
        // Leaving picking mode hides the frame.
        f.plugin.highlighter()->clearCalls();
        f.fixture.application().setPickingMode(false);
        QCOMPARE(f.calls(), QStringList{QStringLiteral("hide")});
        f.seam.setSpyGui(false);
        f.seam.setGuiBlocked(false);
    }

    // One finger moves the frame and picks on its end; two do not move it.
    void touch()
    {
        Framing f;
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        const QPoint boxPoint = f.scene.box->mapToGlobal(QPoint(150, 80));
        const auto send = [&](QEvent::Type type, const QList<QPoint> &at, QObject *receiver = nullptr) {
            const QEventPoint::State state = type == QEvent::TouchBegin ? QEventPoint::Pressed
                                                                          : QEventPoint::Released;
            QTouchEvent event(type, QPointingDevice::primaryPointingDevice(), Qt::NoModifier, touchPoints(at, state));
            highlighter.processBlockedEvent(receiver ? receiver : &f.scene.top, &event);
        };
        send(QEvent::TouchBegin, {f.scene.labelCenter()}, f.scene.label);
        QCOMPARE(f.calls().filter(QStringLiteral("setGeometry")),
                 QStringList{boundsLine(f.scene.label)});
        // A mouse event made from the touch does not move the frame.
        QMouseEvent synthesized(QEvent::MouseMove, QPointF(), QPointF(boxPoint), Qt::NoButton, Qt::NoButton,
                                Qt::NoModifier);
        highlighter.processBlockedEvent(&f.scene.top, &synthesized);
        QCOMPARE(f.calls().filter(QStringLiteral("setGeometry")),
                 QStringList{boundsLine(f.scene.label)});
        f.plugin.highlighter()->clearCalls();
        send(QEvent::TouchBegin, {boxPoint, f.scene.labelCenter()});
        QCOMPARE(f.calls(), QStringList());
        send(QEvent::TouchEnd, {f.scene.labelCenter()});
        QCOMPARE(f.seam.messagesNamed(QStringLiteral("objectPicked")).size(), 1);
        QCOMPARE(highlighter.highlightedObject(), SharedPtr<Object>());
    }

    // A framed widget that dies is never asked for its bounds.
    void framedObjectDies()
    {
        Framing f;
        QVERIFY(f.scene.shown());
        ObjectHighlighter highlighter;
        highlighter.updateHighlightedObject(f.scene.label, f.scene.labelCenter());
        QVERIFY(highlighter.highlightedObject());
        delete f.scene.label;
        f.plugin.highlighter()->clearCalls();
        QVERIFY(!highlighter.updateHighlightedWidget(true).isError());
        QCOMPARE(f.calls(), QStringList{QStringLiteral("hide")});
        f.fixture.takeLog();
        highlighter.sendObjectPickedForHighlightedObject();
        QVERIFY(f.fixture.takeLog().contains("Tried to pick null/invalid object"));
        QCOMPARE(f.seam.messagesNamed(QStringLiteral("objectPicked")).size(), 0);
    }

    void webEngineVersion()
    {
        QVERIFY(isQtWebEngineFromQt64());
    }

    // The runner frames a label for a while with the real windows.
    void runnerHighlight()
    {
        QtHookFixture fixture;
        QtPlatformPlugin plugin(QStringLiteral("no native input here"));
        HookTestSeam seam(&fixture.application(), &plugin);
        HighlightScene scene;
        QVERIFY(scene.shown());
        const SharedPtr<Object> label = WidgetInput::wrapped(scene.label);
        const int id = TestSupport::RunnerGlobalCall::idOf(seam.hook()->objectToVariant(label));
        const FunctionCallResult<ArgumentList> reply = seam.call(QStringLiteral("highlightObject"), {id, 300});
        QVERIFY2(!reply.isError(), qPrintable(reply.errorMessage()));
        WidgetHighlighter *frame = plugin.widgetHighlighter();
        QTRY_VERIFY(frame->isVisible());
        const QRect bounds(scene.label->mapToGlobal(QPoint(0, 0)), scene.label->size());
        QList<QRect> borders;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (const char *side : {"top", "right", "bottom", "left"}) {
            for (QWindow *window : windows) {
                if (window->objectName() == QLatin1String("___wexel_highlighter_") + QLatin1String(side)
                    && window->isVisible())
                    borders.append(window->geometry());
            }
        }
        QCOMPARE(borders, (QList<QRect>{{bounds.left(), bounds.top(), bounds.width(), 2},
                                        {bounds.right() - 1, bounds.top() + 2, 2, bounds.height() - 4},
                                        {bounds.left(), bounds.bottom() - 1, bounds.width(), 2},
                                        {bounds.left(), bounds.top() + 2, 2, bounds.height() - 4}}));
        QTRY_VERIFY(!frame->isVisible());
    }
};

QTEST_MAIN(tst_ObjectHighlighter)
#include "tst_objecthighlighter.moc"
