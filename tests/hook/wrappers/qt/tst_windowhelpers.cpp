#include "environment.h"
#include "faketouchdevice.h"
#include "geometrydelegate.h"
#include "qobjectwrapper.h"
#include "testclasses.h"
#include "windowhelpers.h"

#include <QtGui/QPointingDevice>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// An object whose class has a geometry delegate that scales native points.
class ScaledThing : public QObject
{
    Q_OBJECT
};

namespace {
// At (100, 200) globally; natively everything is 1.5 times as far.
class ScalingGeometry : public GeometryDelegate
{
public:
    ScalingGeometry() : GeometryDelegate(QStringLiteral("ScaledThing")) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return Rect<>(100, 200, 50, 50, -1); }
    Point<> relativeToNative(SharedPtr<Object>, int x, int y) override
    {
        return Point<>(int((100 + x) * 1.5), int((200 + y) * 1.5), -1);
    }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override { return object; }
};

QList<int> ints(const Rect<> &r)
{
    return {r.x, r.y, r.width, r.height, r.extra};
}

QList<int> ints(const Point<> &p)
{
    return {int(p.valid), p.x, p.y};
}
}

class tst_WindowHelpers : public QObject
{
    Q_OBJECT

private slots:
    // First, so that nothing has read the switch before.
    void animationSwitchIsReadOnce()
    {
        Environment::setVariable("WEXEL_CURSOR_ANIMATION", "0");
        QVERIFY(!useCursorAnimation());
        Environment::setVariable("WEXEL_CURSOR_ANIMATION", "1");
        QVERIFY(getCursorAnimationSetting());
        QVERIFY(!useCursorAnimation());
    }

    void animationSetting_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("animated");
        QTest::newRow("zero") << QByteArray("0") << true << false;
        QTest::newRow("two zeros") << QByteArray("00") << true << true;
        QTest::newRow("false") << QByteArray("false") << true << true;
        QTest::newRow("empty") << QByteArray() << true << true;
        QTest::newRow("unset") << QByteArray() << false << true;
    }
    void animationSetting()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(bool, animated);
        if (set)
            Environment::setVariable("WEXEL_CURSOR_ANIMATION", value.toStdString());
        else
            Environment::unsetVariable("WEXEL_CURSOR_ANIMATION");
        QCOMPARE(getCursorAnimationSetting(), animated);
    }

    void mappingWithoutDelegate()
    {
        static TestModel::TestClass plain("QObject");
        QObject object;
        QCOMPARE(ints(geometryDelegateMapToGlobal(&object, QPoint(3, 4))), QList<int>({0, 0, 0}));
        QCOMPARE(ints(geometryDelegateMapToNative(&object, QPoint(3, 4))), QList<int>({0, 0, 0}));
        QCOMPARE(ints(geometryDelegateMapToNative(&object, QRect(3, 4, 10, 10))), QList<int>({0, 0, -1, -1, -1}));
    }

    // The native size is the distance of the mapped corners.
    void mappingThroughADelegate()
    {
        static TestModel::TestClass scaled("ScaledThing");
        static ScalingGeometry *geometry = new ScalingGeometry;
        Q_UNUSED(geometry);
        ScaledThing thing;
        QCOMPARE(ints(geometryDelegateMapToGlobal(&thing, QPoint(3, 4))), QList<int>({1, 103, 204}));
        QCOMPARE(ints(geometryDelegateMapToGlobal(&thing, QRect(3, 4, 10, 10))), QList<int>({103, 204, 10, 10, -1}));
        QCOMPARE(ints(geometryDelegateMapToNative(&thing, QRect(0, 0, 10, 10))),
                 QList<int>({150, 300, 15, 15, -1}));
    }

    void cursorCleanersNest()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            CursorCleaner outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
            {
                CursorCleaner inner;
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
            }
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void toplevels()
    {
        QWindow top;
        QWindow middle(&top);
        QWindow inner(&middle);
        QCOMPARE(getToplevelWindow(&inner), &top);
        QCOMPARE(getToplevelWindow(&top), &top);

        QWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(findToplevelWidgetForWindow(widget.windowHandle()), &widget);
        QCOMPARE(findToplevelWidgetForWindow(&top), nullptr);
    }

    void touchDevices()
    {
        const QPointingDevice *touch = suitableTouchDevice(QInputDevice::DeviceType::TouchScreen);
        QVERIFY(touch);
        QCOMPARE(touch, fakeTouchDevice());
        QVERIFY(touch->capabilities() & QInputDevice::Capability::Position);
        const QPointingDevice *mouse = suitableTouchDevice(QInputDevice::DeviceType::Mouse);
        QVERIFY(mouse);
        QCOMPARE(mouse->type(), QInputDevice::DeviceType::Mouse);
    }

    // Depth first, each child before its own children; never the object.
    void childrenByInheritance()
    {
        QWidget root;
        QWidget first(&root);
        QLabel deep(&first);
        QLabel second(&root);
        QCOMPARE(FObject::findChildByInheritance(&root, "QLabel"), &deep);
        QCOMPARE(FObject::findChildByInheritance(&root, "QWidget"), &first);
        QCOMPARE(FObject::findChildByInheritance(&deep, "QLabel"), nullptr);
        QCOMPARE(FObject::findChildByInheritance(nullptr, "QLabel"), nullptr);
    }
};

QTEST_MAIN(tst_WindowHelpers)
#include "tst_windowhelpers.moc"
