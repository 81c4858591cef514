#include "globalclass.h"
#include "inspector.h"
#include "methodlist.h"
#include "property.h"
#include "testclasses.h"
#include "windowinteractiondelegate.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestModel::TestClass;

namespace {
QStringList calls;

// Says what it was asked; its focused window is set per test.
class RecordingWindows : public WindowInteractionDelegate
{
public:
    explicit RecordingWindows(const QString &className) : WindowInteractionDelegate(className) {}

    FunctionCallResult<void> closeWindow(SharedPtr<Object>) override { return note("close"); }
    FunctionCallResult<void> maximizeWindow(SharedPtr<Object>) override { return note("maximize"); }
    FunctionCallResult<void> minimizeWindow(SharedPtr<Object>) override { return note("minimize"); }
    FunctionCallResult<void> moveWindowTo(SharedPtr<Object>, int x, int y) override
    {
        return note(QStringLiteral("move %1 %2").arg(x).arg(y));
    }
    FunctionCallResult<void> resizeWindowTo(SharedPtr<Object>, int width, int height) override
    {
        return note(QStringLiteral("resize %1 %2").arg(width).arg(height));
    }
    FunctionCallResult<void> restoreWindow(SharedPtr<Object>) override { return note("restore"); }
    FunctionCallResult<SharedPtr<Object>> focusedWindow() override
    {
        calls << className() + QStringLiteral(" focused");
        return FunctionCallResult<SharedPtr<Object>>(focused, focusError);
    }
    FunctionCallResult<ScreenRectangle> windowGeometry(SharedPtr<Object>) override
    {
        return FunctionCallResult<ScreenRectangle>::success(ScreenRectangle(-5, 6, 70, 80));
    }

    FunctionCallResult<void> note(const QString &call)
    {
        calls << className() + QLatin1Char(' ') + call;
        return FunctionCallResult<void>(failure);
    }

    QString failure;
    QString focusError;
    SharedPtr<Object> focused;
};

// Classes and delegates of the whole run: a window class with a subclass,
// a second window class and a class without any delegate.
struct World
{
    TestClass window{"WfWindow"};
    TestClass dialog{"WfDialog", &window};
    TestClass other{"WfOther"};
    TestClass plain{"WfPlain"};
    RecordingWindows *windows = new RecordingWindows(QStringLiteral("WfWindow"));
    RecordingWindows *others = new RecordingWindows(QStringLiteral("WfOther"));
    int data = 0;
};

World &world()
{
    static World w;
    return w;
}

SharedPtr<Object> objectOf(const Class *cls)
{
    return cls->wrap(&world().data, ObjectAttribute::Pointer());
}

const Method *overload(const char *name, const Class *cls)
{
    for (const Method *method : Inspector::self()->globalClass()->methods(QLatin1String(name))) {
        if (!cls ? method->signature().size() == 0
                 : method->signature().size() > 0 && method->signature().first().type() == cls)
            return method;
    }
    return nullptr;
}

// The overload for the window class; whatever the object really is.
SharedPtr<Object> call(const char *name, const ObjectList &args, const Class *declared = nullptr)
{
    Inspector::self()->lastError();
    const Method *method = overload(name, declared ? declared : &world().window);
    return method ? method->invoke(SharedPtr<Object>(), args) : SharedPtr<Object>();
}

SharedPtr<Object> integer(int v)
{
    return Inspector::self()->createPrimitive(v);
}

const char *const objectFunctions[] = {
    "_wexel_window_close",          "_wexel_window_maximize",       "_wexel_window_minimize",
    "_wexel_window_moveto",         "_wexel_window_resizeto",       "_wexel_window_restore",
    "_wexel_window_fullscreen_set", "_wexel_window_foreground_set", "_wexel_window_focus_set",
    "_wexel_window_geometry_get"};
}

class tst_WindowFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { world(); }
    void init()
    {
        calls.clear();
        for (RecordingWindows *d : {world().windows, world().others}) {
            d->failure.clear();
            d->focusError.clear();
            d->focused = SharedPtr<Object>();
        }
    }

    // Each delegate adds its overload of the ten; the focused query is one.
    void oneOverloadPerDelegate()
    {
        for (const char *name : objectFunctions) {
            QVERIFY2(overload(name, &world().window), name);
            QVERIFY2(overload(name, &world().other), name);
            QCOMPARE(Inspector::self()->globalClass()->methods(QLatin1String(name)).size(), std::size_t(2));
        }
        QCOMPARE(Inspector::self()->globalClass()->methods(QStringLiteral("_wexel_window_focused")).size(),
                 std::size_t(1));
        const Method *move = overload("_wexel_window_moveto", &world().window);
        QCOMPARE(move->signature().toString(), QStringLiteral("(WfWindow * object, int x, int y)"));
    }

    void nullObjects_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("handle");
        QTest::addColumn<QString>("error");
        QTest::newRow("close, no handle") << QByteArray("_wexel_window_close") << false
                                          << "Can't close null object.";
        QTest::newRow("close, null object") << QByteArray("_wexel_window_close") << true << "Can't close null object.";
        QTest::newRow("full screen") << QByteArray("_wexel_window_fullscreen_set") << true
                                     << "Can't set fullscreen null object.";
        QTest::newRow("focus") << QByteArray("_wexel_window_focus_set") << false << "Can't set focused null object.";
        QTest::newRow("geometry") << QByteArray("_wexel_window_geometry_get") << true
                                  << "Can't fetch geometry for null object.";
    }
    void nullObjects()
    {
        QFETCH(QByteArray, function);
        QFETCH(bool, handle);
        QFETCH(QString, error);
        const SharedPtr<Object> object = handle ? world().window.createNull() : SharedPtr<Object>();
        QVERIFY(!call(function.constData(), {object}));
        QCOMPARE(Inspector::self()->lastError(), error);
        QVERIFY(calls.isEmpty());
    }

    void classWithoutDelegate()
    {
        const SharedPtr<Object> plain = objectOf(&world().plain);
        QVERIFY(!call("_wexel_window_moveto", {plain, integer(1), integer(2)}));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Don't know how to move object of type WfPlain"));
        QVERIFY(!call("_wexel_window_geometry_get", {plain}));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Don't know how to fetch geometry for object of type WfPlain"));
        QVERIFY(calls.isEmpty());
    }

    // The delegate is the object's class's, or its nearest super class's,
    // whatever overload was called; arguments pass unchanged and in order.
    void dispatch_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("objectClass");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("call");
        QTest::newRow("close") << QByteArray("_wexel_window_close") << QByteArray("WfWindow") << QList<int>()
                               << "WfWindow close";
        QTest::newRow("subclass") << QByteArray("_wexel_window_maximize") << QByteArray("WfDialog") << QList<int>()
                                  << "WfWindow maximize";
        QTest::newRow("other class") << QByteArray("_wexel_window_restore") << QByteArray("WfOther") << QList<int>()
                                     << "WfOther restore";
        QTest::newRow("negative move") << QByteArray("_wexel_window_moveto") << QByteArray("WfDialog")
                                       << QList<int>({-100, -5}) << "WfWindow move -100 -5";
        QTest::newRow("resize") << QByteArray("_wexel_window_resizeto") << QByteArray("WfWindow")
                                << QList<int>({640, 480}) << "WfWindow resize 640 480";
    }
    void dispatch()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, objectClass);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, call);
        ObjectList args{objectOf(Inspector::self()->type(QString::fromLatin1(objectClass)))};
        for (int n : numbers)
            args << integer(n);
        const SharedPtr<Object> result = ::call(function.constData(), args);
        QVERIFY(result);
        QCOMPARE(result->type(), Inspector::self()->type(Inspector::Void));
        QCOMPARE(calls, QStringList{call});
    }

    void delegateFailuresPassUnchanged()
    {
        world().windows->failure = QStringLiteral("window is busy");
        QVERIFY(!call("_wexel_window_minimize", {objectOf(&world().window)}));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("window is busy"));
    }

    // What the recording delegate leaves to the base.
    void baseAnswers_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("error");
        QTest::newRow("focus") << QByteArray("_wexel_window_focus_set")
                               << "Focusing objects of type WfDialog is not supported.";
        QTest::newRow("full screen") << QByteArray("_wexel_window_fullscreen_set")
                                     << "Setting fullscreen state on objects of type WfDialog is not supported.";
        QTest::newRow("foreground") << QByteArray("_wexel_window_foreground_set")
                                    << "Setting foreground state on objects of type WfDialog is not supported.";
    }
    void baseAnswers()
    {
        QFETCH(QByteArray, function);
        QFETCH(QString, error);
        QVERIFY(!call(function.constData(), {objectOf(&world().dialog)}));
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void geometryIsARectangle()
    {
        const SharedPtr<Object> rectangle = call("_wexel_window_geometry_get", {objectOf(&world().other)});
        QVERIFY(rectangle);
        QCOMPARE(rectangle->type(), objectModelScreenRectangleClass());
        const ScreenRectangle r = unwrapScreenRectangle(rectangle);
        QCOMPARE(QList<int>({r.x, r.y, r.width, r.height}), QList<int>({-5, 6, 70, 80}));
    }

    // Delegates are asked in the order of their class names.
    void focusedWindow_data()
    {
        QTest::addColumn<QString>("otherError");
        QTest::addColumn<bool>("otherFinds");
        QTest::addColumn<bool>("windowFinds");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("asked");
        const QStringList both{"WfOther focused", "WfWindow focused"};
        QTest::newRow("nothing anywhere") << QString() << false << false << "No focused window found" << both;
        QTest::newRow("first fails") << "no window system" << false << true << "no window system"
                                     << QStringList{"WfOther focused"};
        QTest::newRow("first finds") << QString() << true << true << QString() << QStringList{"WfOther focused"};
        QTest::newRow("second finds") << QString() << false << true << QString() << both;
    }
    void focusedWindow()
    {
        QFETCH(QString, otherError);
        QFETCH(bool, otherFinds);
        QFETCH(bool, windowFinds);
        QFETCH(QString, error);
        QFETCH(QStringList, asked);
        static int otherData = 1;
        const SharedPtr<Object> mine = world().window.wrap(&world().data, ObjectAttribute::Pointer());
        const SharedPtr<Object> theirs = world().other.wrap(&otherData, ObjectAttribute::Pointer());
        world().others->focusError = otherError;
        world().others->focused = otherFinds ? theirs : SharedPtr<Object>();
        world().windows->focused = windowFinds ? mine : SharedPtr<Object>();
        Inspector::self()->lastError();
        const SharedPtr<Object> found = overload("_wexel_window_focused", nullptr)->invoke(SharedPtr<Object>(), {});
        QCOMPARE(Inspector::self()->lastError(), error);
        QCOMPARE(calls, asked);
        if (error.isEmpty())
            QCOMPARE(found->data(), otherFinds ? static_cast<void *>(&otherData) : static_cast<void *>(&world().data));
        else
            QVERIFY(!found);
    }
};

QTEST_GUILESS_MAIN(tst_WindowFunctions)
#include "tst_windowfunctions.moc"
