#include "delegatefactory.h"
#include "hook.h"
#include "hooktestseam.h"
#include "qobjectwrapper.h"
#include "recordingnativeinterface.h"
#include "testclasses.h"
#include "windowgeometrydelegate.h"
#include "windowmanager.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
using Ints = QList<int>;
QTemporaryDir *logDir = nullptr;

QString logPath()
{
    return logDir->filePath(QStringLiteral("wrapper.log"));
}

// Places every surface where it was told to.
class StubWindowManager : public WindowManager
{
public:
    FunctionCallResult<QRect> surfaceGeometry(void *surface) override
    {
        asked << surface;
        return FunctionCallResult<QRect>(where, error);
    }
    QRect where;
    QString error;
    QList<void *> asked;
};

// Offers the stub manager, nothing or an error, and counts the requests.
class ManagerPlugin : public TestSupport::RecordingPlatformPlugin
{
public:
    FunctionCallResult<WindowManager *> windowManager() const override
    {
        ++requests;
        return FunctionCallResult<WindowManager *>(offered, error);
    }
    WindowManager *offered = nullptr;
    QString error;
    mutable int requests = 0;
};

int surfaceData = 0;

Ints ints(const Rect<> &r)
{
    return {r.x, r.y, r.width, r.height, r.extra};
}
}

class tst_WindowFixup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        static TestModel::TestClass windowClass("QWindow");
        new WindowGeometryDelegate;
        window = new QWindow;
        window->setGeometry(100, 50, 300, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        WindowSystemSeam::setSurfaceLookup([](QWindow *) { return static_cast<void *>(&surfaceData); });
    }
    void cleanupTestCase() { delete window; }
    void init()
    {
        WindowSystemSeam::reset();
        QFile::remove(logPath());
    }

    // Only a name that starts with "wayland" looks for a window manager.
    void platforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("this one") << QGuiApplication::platformName() << false;
        QTest::newRow("xcb") << "xcb" << false;
        QTest::newRow("wayland") << "wayland" << true;
        QTest::newRow("wayland-egl") << "wayland-egl" << true;
        QTest::newRow("other case") << "Wayland" << false;
    }
    void platforms()
    {
        QFETCH(QString, platform);
        QFETCH(bool, wayland);
        StubWindowManager manager;
        manager.where = QRect(130, 70, 300, 200);
        ManagerPlugin plugin;
        plugin.offered = &manager;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        WindowSystemSeam::setPlatformName(platform);
        const QPoint frame = window->framePosition();
        const QPoint expected = wayland ? QPoint(130, 70) - frame : QPoint(0, 0);
        QCOMPARE(globalPositionFixup(window), expected);
        QCOMPARE(plugin.requests, wayland ? 1 : 0);
        const SharedPtr<Object> object = wrapQObject(window);
        GeometryDelegate *geometry = getDelegate<GeometryDelegate>(object->type());
        QCOMPARE(ints(geometry->nativeGlobalBounds(object)),
                 Ints({100 + expected.x(), 50 + expected.y(), 300, 200, -1}));
        // Global coordinates never take the fix-up.
        QCOMPARE(ints(geometry->globalBounds(object)), Ints({100, 50, 300, 200, -1}));
        const Point<> native = geometry->relativeToNative(object, 1, 2);
        QCOMPARE(QPoint(native.x, native.y), QPoint(101, 52) + expected);
        // The manager is looked up once.
        globalPositionFixup(window);
        QCOMPARE(plugin.requests, wayland ? 1 : 0);
    }

    // Misses give no offset and say nothing.
    void misses_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("surface");
        QTest::addColumn<QString>("geometryError");
        QTest::newRow("no manager") << false << true << QString();
        QTest::newRow("no surface") << true << false << QString();
        QTest::newRow("manager fails") << true << true << "unknown surface";
    }
    void misses()
    {
        QFETCH(bool, offer);
        QFETCH(bool, surface);
        QFETCH(QString, geometryError);
        StubWindowManager manager;
        manager.where = QRect(130, 70, 300, 200);
        manager.error = geometryError;
        ManagerPlugin plugin;
        plugin.offered = offer ? &manager : nullptr;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        WindowSystemSeam::setPlatformName(QStringLiteral("wayland"));
        if (!surface)
            WindowSystemSeam::setSurfaceLookup([](QWindow *) { return static_cast<void *>(nullptr); });
        const QPoint fixup = globalPositionFixup(window);
        WindowSystemSeam::setSurfaceLookup([](QWindow *) { return static_cast<void *>(&surfaceData); });
        QCOMPARE(fixup, QPoint(0, 0));
        QCOMPARE(manager.asked.size(), offer && surface ? 1 : 0);
        QVERIFY(!QFile::exists(logPath()) || QFile(logPath()).size() == 0);
    }

    // The plug-in's error is logged once; no offset from then on.
    void pluginErrorWarnsOnce()
    {
        ManagerPlugin plugin;
        plugin.error = QStringLiteral("no compositor extension");
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        WindowSystemSeam::setPlatformName(QStringLiteral("wayland"));
        QCOMPARE(globalPositionFixup(window), QPoint(0, 0));
        QCOMPARE(globalPositionFixup(window), QPoint(0, 0));
        QCOMPARE(plugin.requests, 1);
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(
                     QStringLiteral("The wayland compositor is missing its plugin; object global bounds may be off")),
                 qPrintable(lines.first()));
    }

    // Without a hook there is no plug-in to ask.
    void noHook()
    {
        QVERIFY(!Hook::instance());
        QVERIFY(!getWindowManager());
        WindowSystemSeam::setPlatformName(QStringLiteral("wayland"));
        QCOMPARE(globalPositionFixup(window), QPoint(0, 0));
    }

private:
    QWindow *window = nullptr;
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    logDir = &dir;
    qputenv("WEXEL_LOG_WRAPPER_FILE", dir.filePath(QStringLiteral("wrapper.log")).toLocal8Bit());
    qputenv("WEXEL_LOG_WRAPPER_LEVEL", "0");
    QGuiApplication app(argc, argv);
    tst_WindowFixup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfixup.moc"
