#include "globalclass.h"
#include "hook.h"
#include "hooktestseam.h"
#include "runnerglobalcall.h"
#include "standardscreen.h"

#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::HookTestSeam;
using TestSupport::RunnerGlobalCall;

namespace {
const char CoreOnly[] = "TST_SCREENFUNCTIONS_CORE";
using Ints = QList<int>;

int methodsNamed(const char *name)
{
    return int(Inspector::self()->globalClass()->methods(QLatin1String(name)).size());
}
}

class tst_ScreenFunctions : public QObject
{
    Q_OBJECT

private slots:
    // As the runner sees it: one screen, the offscreen platform's 800 by 800.
    void runnerReadsTheScreen()
    {
        HookTestSeam seam;
        RunnerGlobalCall runner(seam);
        const QVariant count = runner.call("_wexel_screen_count_get");
        QCOMPARE(seam.hook()->objectById(RunnerGlobalCall::idOf(count))->toInteger(), 1);

        const QVariant rectangle = runner.call("_wexel_screen_geometry_get", {runner.integer(0)});
        const QRect expected = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(expected, QRect(0, 0, 800, 800));
        QCOMPARE(runner.ints(rectangle, {"x", "y", "width", "height"}),
                 Ints({expected.x(), expected.y(), expected.width(), expected.height()}));

        const QVariant orientation = runner.call("_wexel_screen_orientation_get", {runner.integer(0)});
        QCOMPARE(seam.hook()->objectById(RunnerGlobalCall::idOf(orientation))->toInteger(), int(Screen::Landscape));
    }

    void orientations_data()
    {
        QTest::addColumn<int>("qt");
        QTest::addColumn<int>("orientation");
        QTest::newRow("primary") << int(Qt::PrimaryOrientation) << 1;
        QTest::newRow("landscape") << int(Qt::LandscapeOrientation) << 1;
        QTest::newRow("inverted landscape") << int(Qt::InvertedLandscapeOrientation) << 1;
        QTest::newRow("portrait") << int(Qt::PortraitOrientation) << 2;
        QTest::newRow("inverted portrait") << int(Qt::InvertedPortraitOrientation) << 2;
    }
    void orientations()
    {
        QFETCH(int, qt);
        QFETCH(int, orientation);
        QCOMPARE(int(screenOrientationOf(Qt::ScreenOrientation(qt))), orientation);
    }

    void orientationIsNeverSet_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("orientation");
        QTest::newRow("first screen, portrait") << 0 << 2;
        QTest::newRow("first screen, landscape") << 0 << 1;
        QTest::newRow("no such screen") << 5 << 1;
        QTest::newRow("no such orientation") << -1 << 7;
    }
    void orientationIsNeverSet()
    {
        QFETCH(int, index);
        QFETCH(int, orientation);
        HookTestSeam seam;
        RunnerGlobalCall runner(seam);
        const QVariant reply =
            runner.call("_wexel_screen_orientation_set", {runner.integer(index), runner.integer(orientation)});
        QVERIFY(!seam.hook()->objectById(RunnerGlobalCall::idOf(reply)));
        QCOMPARE(runner.lastError(), QStringLiteral("Modifying screen orientation is not supported on this platform"));
    }

    // An index outside the screens fails with the query's own text.
    void indexOutsideTheScreens_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("past the last") << 1;
        QTest::newRow("negative") << -1;
    }
    void indexOutsideTheScreens()
    {
        QFETCH(int, index);
        HookTestSeam seam;
        RunnerGlobalCall runner(seam);
        runner.call("_wexel_screen_geometry_get", {runner.integer(index)});
        QCOMPARE(runner.lastError(), QStringLiteral("Cannot fetch screen geometry"));
        runner.call("_wexel_screen_orientation_get", {runner.integer(index)});
        QCOMPARE(runner.lastError(), QStringLiteral("Cannot fetch screen orientation"));
        const StandardScreen screen;
        QCOMPARE(screen.screenGeometry(index).value().width, -1);
    }

    // A second hook finds the functions in place.
    void functionsAreAddedOnce()
    {
        { HookTestSeam first; }
        HookTestSeam second;
        initScreenFunctions();
        for (const char *name : {"_wexel_screen_count_get", "_wexel_screen_geometry_get",
                                 "_wexel_screen_orientation_get", "_wexel_screen_orientation_set"})
            QCOMPARE(methodsNamed(name), 1);
    }

    // Without a GUI application every query fails with its text.
    void coreApplicationHasNoScreens()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(CoreOnly), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"Cannot fetch screen count 0", "Cannot fetch screen geometry -1 -1 -1 -1",
                              "Cannot fetch screen orientation 0"}));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(CoreOnly)) {
        QCoreApplication app(argc, argv);
        const StandardScreen screen;
        const auto count = screen.screenCount();
        const auto geometry = screen.screenGeometry(0);
        const auto orientation = screen.screenOrientation(0);
        const ScreenRectangle r = geometry.value();
        std::printf("%s %d\n%s %d %d %d %d\n%s %d\n", qPrintable(count.errorMessage()), count.value(),
                    qPrintable(geometry.errorMessage()), r.x, r.y, r.width, r.height,
                    qPrintable(orientation.errorMessage()), int(orientation.value()));
        return 0;
    }
    QGuiApplication app(argc, argv);
    tst_ScreenFunctions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfunctions.moc"
