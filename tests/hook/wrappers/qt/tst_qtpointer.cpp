#include "hooktestseam.h"
#include "qtadapterfixture.h"
#include "qtwrapper.h"
#include "recordingnativeinterface.h"
#include "temporaryfiles.h"
#include "xvfbfixture.h"

#include <QtCore/QProcess>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

using namespace Wexel;
using namespace QtAdapterTest;
using Wexel::QtWrapper::Application;

namespace {
const char ChildVariable[] = "TAVLO_QTPOINTER_ON_XCB";

bool onXcb()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}
}

// The pointer on a window system with native input. The test starts a
// private X server and runs its xcb functions there, in a child of its own:
// the platform is fixed once per process.
class tst_QtPointer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!onXcb())
            return;
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!Application::useQtNativeFallback());
        auto *widget = new TestModel::TestClass("QWidget");
        Q_UNUSED(widget);
        new WidgetGeometry(QStringLiteral("QWidget"));
        m_interaction = new RecordingInteraction(QStringLiteral("QWidget"));
    }

    void onXvfb()
    {
        if (onXcb())
            QSKIP("The child's own run");
        XvfbFixture xvfb;
        QString error;
        if (!xvfb.start(&error))
            QSKIP(qPrintable(error));
        QByteArray output;
        const QStringList functions{QStringLiteral("nativeFirst"), QStringLiteral("failingNativeFallsBack")};
        if (!xvfb.runSelf(functions, ChildVariable, &output))
            QFAIL(output.constData());
        QVERIFY2(output.contains("Totals: 4 passed"), output.constData());
    }

    // A working native interface does the whole click: the interaction
    // delegate is not asked.
    void nativeFirst()
    {
        if (!onXcb())
            QSKIP("Runs on the private X server");
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        Application application(false);
        ButtonWindow shown;
        QVERIFY(shown.exposed());

        const auto result =
            application.pointerClick(wrapNative(&shown.button, "QWidget"), Point<2>(), MouseButton::LeftButton, 0, 1);
        QCOMPARE(result.errorMessage(), QString());
        const QPoint centre = shown.centre();
        const QString at = QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y());
        QCOMPARE(plugin.native()->calls(),
                 (QStringList{"pointerMove " + at, "pressReleaseModifiers 0 1", "pointerButton 1 1 " + at + " 1",
                              "pointerMove " + at, "pointerButton 1 0 " + at + " 1", "pressReleaseModifiers 0 0"}));
        QCOMPARE(m_interaction->calls, QStringList());
    }

    // The same click with a native interface that cannot move or press:
    // the warnings come first, then Qt puts the cursor on the button's
    // centre and the delegate presses and releases it there.
    void failingNativeFallsBack()
    {
        if (!onXcb())
            QSKIP("Runs on the private X server");
        TestSupport::RecordingPlatformPlugin plugin;
        plugin.native()->failWith(QStringLiteral("pointerMove"), QStringLiteral("No pointer device"));
        plugin.native()->failWith(QStringLiteral("pointerButton"), QStringLiteral("No buttons"));
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        Application application(false);
        ButtonWindow shown;
        QVERIFY(shown.exposed());
        QSignalSpy clicked(&shown.button, &QPushButton::clicked);

        const auto result =
            application.pointerClick(wrapNative(&shown.button, "QWidget"), Point<2>(), MouseButton::LeftButton, 0, 1);
        QCOMPARE(result.errorMessage(), QString());
        QCOMPARE(QCursor::pos(), shown.centre());
        QCOMPARE(clicked.size(), 1);
        // The click is a press and a release, each of which falls back.
        const int left = int(Qt::LeftButton);
        QCOMPARE(m_interaction->calls, (QStringList{QStringLiteral("press 40,20 button %1 state %1").arg(left),
                                                    QStringLiteral("release 40,20 button %1 state 0").arg(left)}));

        QFile log(QString::fromLocal8Bit(qgetenv("WEXEL_LOG_WRAPPER_FILE")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray said = log.readAll();
        const qsizetype move = said.indexOf("Native pointer move error: No pointer device");
        const qsizetype click = said.indexOf("Native pointer press error: No buttons");
        QVERIFY2(move >= 0 && click > move, said.constData());
    }

    void init()
    {
        if (m_interaction)
            m_interaction->reset();
    }

private:
    RecordingInteraction *m_interaction = nullptr;
};

int main(int argc, char **argv)
{
    // The child logs the hook's warnings to a file of its own.
    TemporaryFiles files;
    if (onXcb())
        qputenv("WEXEL_LOG_WRAPPER_FILE", files.filePath(QStringLiteral("wrapper.log")).toLocal8Bit());
    QApplication application(argc, argv);
    tst_QtPointer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtpointer.moc"
