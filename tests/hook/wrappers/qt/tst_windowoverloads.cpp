#include "functions.h"
#include "globalcallfixture.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "multitypeglobalfunctionregistrar.h"
#include "primitive.h"
#include "qtwrapperregistration.h"
#include "replaydraganddrop.h"
#include "tapfixture.h"
#include "widgetinputfixture.h"
#include "windowinputfixture.h"
#include "windowstate.h"

#include <QtGui/QRasterWindow>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
SharedPtr<Object> text(const char *value)
{
    return Inspector::self()->createPrimitive(value);
}

// Press and release of a window of a class below QWindow, as InputWindow
// writes them.
class PressWindow : public QRasterWindow
{
public:
    QStringList events;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("press %1,%2 %3").arg(event->position().x()).arg(event->position().y()).arg(int(event->button()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("release %1,%2 %3")
                      .arg(event->position().x())
                      .arg(event->position().y())
                      .arg(int(event->button()));
    }
};

const Class *windowClass()
{
    return Inspector::self()->type(QStringLiteral("QWindow"));
}
} // namespace

// The window forms of the global functions and their by-name dispatch.
class tst_WindowOverloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WidgetInput::registerOnce();
        m_taps = tapRecorder();
        // The fixture's own once covers the widget classes only.
        static const bool registered = [] {
            QtClass::wrapClass(&QPaintDeviceWindow::staticMetaObject);
            QtClass::wrapClass(&QRasterWindow::staticMetaObject);
            new WindowStateClass;
            return true;
        }();
        Q_UNUSED(registered)
        initQtFunctions();
    }

    // Runs first: nothing is registered before the set-up.
    void accessorsFollowTheSetup()
    {
        QVERIFY(!mouseClickOByNameFn());
        QVERIFY(!typeByNameFn());
        QVERIFY(!closeWindowByNameFn());
        setupQWindowFunctions();
        QVERIFY(mouseClickOByNameFn());
        QVERIFY(typeByNameFn());
        QVERIFY(tapObjectOCByNameFn());
        QVERIFY(setWindowStateByNameFn());
        QVERIFY(!flickODByNameFn());
        QCOMPARE(mouseClickOByNameFn()->name(), QStringLiteral("mouseClick"));
        QCOMPARE(mouseClickOCBMByNameFn()->signature().size(), 5);
    }

    // A window, or one of a class below QWindow, found by name gets the
    // window body.
    void windowByName_data()
    {
        QTest::addColumn<bool>("subclass");
        QTest::newRow("QWindow") << false;
        QTest::newRow("QRasterWindow") << true;
    }

    void windowByName()
    {
        QFETCH(bool, subclass);
        setupQWindowFunctions();
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        std::unique_ptr<QWindow> window;
        QStringList *events = nullptr;
        if (subclass) {
            auto *raster = new PressWindow;
            events = &raster->events;
            window.reset(raster);
        } else {
            auto *input = new InputWindow;
            events = &input->events;
            window.reset(input);
        }
        window->setObjectName(QStringLiteral("win"));
        window->setGeometry(40, 40, 301, 201);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const SharedPtr<Object> found = Inspector::self()->findObject(QStringLiteral("win"));
        QVERIFY(found);
        const ObjectList args{text("win"), wrap(30), wrap(40), wrap(int(Qt::LeftButton))};
        QCOMPARE(outcome(mouseClickOCBByNameFn()->listFunction()(args, nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(events->filter(QRegularExpression(QStringLiteral("^(press|release)"))),
                     (QStringList{"press 30,40 1", "release 30,40 1"}));
        // The object alone reaches the same body, which clicks the point it
        // is given, none (-1, -1).
        events->clear();
        QCOMPARE(outcome(mouseClickOByNameFn()->listFunction()(ObjectList{text("win")}, nullptr)),
                 QStringLiteral("<done>"));
        QTRY_COMPARE(events->filter(QRegularExpression(QStringLiteral("^(press|release)"))).size(), 2);
    }

    // A widget's name: the widget function that was there before, or no
    // overload where there was none.
    void widgetByName()
    {
        setupQWindowFunctions();
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        QWidget top;
        top.setObjectName(QStringLiteral("top"));
        auto *button = new QPushButton(QStringLiteral("Go"), &top);
        button->setObjectName(QStringLiteral("go"));
        button->setGeometry(10, 10, 80, 30);
        auto *dial = new QDial(&top);
        dial->setObjectName(QStringLiteral("dial"));
        dial->setGeometry(100, 10, 60, 60);
        QVERIFY(WidgetInput::show(top, QSize(300, 200)));
        EventLog log(button);

        QCOMPARE(outcome(mouseClickOByNameFn()->listFunction()(ObjectList{text("top.go")}, nullptr)),
                 QStringLiteral("<done>"));
        QTRY_COMPARE(log.lines.filter(QStringLiteral("release")).size(), 1);
        QVERIFY(!mouseClickOBByNameFn()->listFunction()(ObjectList{text("top.go"), wrap(1)}, nullptr));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("No suitable function overload for objects of type 'QPushButton' found"));

        m_taps->taps.clear();
        QCOMPARE(outcome(tapObjectOCByNameFn()->listFunction()(ObjectList{text("top.dial"), wrap(4), wrap(5)}, nullptr)),
                 QStringLiteral("<done>"));
        QCOMPARE(m_taps->taps, QStringList{"4 5 0 0"});
        QVERIFY(!tapObjectOMByNameFn()->listFunction()(ObjectList{text("top.dial"), wrap(0)}, nullptr));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("No suitable function overload for objects of type 'QDial' found"));
    }

    void grabWidgetIsDeprecated()
    {
        setupQWindowFunctions();
        const Method *grab = nullptr;
        for (const Method *method : Inspector::self()->globalClass()->methods(QStringLiteral("grabWidget"))) {
            const Signature &signature = method->signature();
            if (signature.size() == 1 && signature.first().type() == windowClass())
                grab = method;
        }
        QVERIFY(grab);
        QCOMPARE(grab->deprecationMessage(),
                 QStringLiteral("grabWidget() is deprecated. Please use object.grabScreenshot() instead."));
    }

    // Windows are checked, then refused; the target is not looked at once
    // the source fails, and no input is sent.
    void windowDragAndDrop_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("Missing native replay functionality on this platform");
        QTest::newRow("shown to shown") << "shown" << "shown" << missing;
        QTest::newRow("null source") << "null" << "null" << "Cannot interact with null object of type QWindow";
        QTest::newRow("hidden source") << "hidden" << "null"
                                       << "Cannot determine screen coordinates for object of type QWindow";
        QTest::newRow("null target") << "shown" << "null" << "Cannot interact with null object of type QWindow";
    }

    void windowDragAndDrop()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, error);
        setupQWindowFunctions();
        QtHookFixture fixture;
        const auto shown = showInputWindow(QRect(30, 30, 200, 150));
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        InputWindow hidden;
        const auto objectFor = [&](const QString &kind) {
            if (kind == QLatin1String("shown"))
                return WidgetInput::wrapped(shown.get());
            if (kind == QLatin1String("hidden"))
                return WidgetInput::wrapped(&hidden);
            return Inspector::self()->createNull(windowClass());
        };
        const SharedPtr<Object> from = objectFor(source);
        const SharedPtr<Object> to = objectFor(target);
        const QList<ObjectList> forms{{from, to},
                                      {from, to, wrap(int(Qt::MoveAction))},
                                      {from, wrap(1), wrap(2), to, wrap(3), wrap(4)},
                                      {from, wrap(1), wrap(2), to, wrap(3), wrap(4), wrap(int(Qt::CopyAction))}};
        const bool positioned[] = {false, false, true, true};
        for (int form = 0; form < forms.size(); ++form) {
            ImplementationFunction body = form == 0 ? &dragAndDropOO
                : form == 1                         ? &dragAndDropOOA
                : form == 2                         ? &dragAndDropOCOC
                                                    : &dragAndDropOCOCA;
            Inspector::self()->setError(QString());
            QVERIFY(!body(forms[form], nullptr));
            // The positioned forms check nothing before they refuse.
            const QString expected =
                positioned[form] ? QStringLiteral("Missing native replay functionality on this platform") : error;
            QCOMPARE(Inspector::self()->lastError(), expected);
        }
        QTest::qWait(20);
        QCOMPARE(shown->events, QStringList());
    }

    // A window source reaches its plain overloads for every target class.
    void dragAndDropOverloads()
    {
        setupQWindowFunctions();
        QStringList targets;
        for (const Method *method : Inspector::self()->globalClass()->methods(QStringLiteral("dragAndDrop"))) {
            const Signature &signature = method->signature();
            if (signature.size() == 2 && signature.first().type() == windowClass())
                targets << (signature.last().type() ? signature.last().type()->className() : QString());
        }
        QCOMPARE(targets.size(), 4);
        QVERIFY(targets.contains(QStringLiteral("QWidget")));
        QVERIFY(targets.contains(QStringLiteral("QWindow")));
    }

private:
    TapRecorder *m_taps = nullptr;
};

QTEST_MAIN(tst_WindowOverloads)
#include "tst_windowoverloads.moc"
