#include "objectmap.h"
#include "qobjecttree.h"
#include "qtadapterfixture.h"
#include "qtwrapper.h"
#include "settings.h"
#include "temporaryfiles.h"
#include "wrapperconfig.h"

#include <QtGui/QCursor>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using namespace QtAdapterTest;
using Wexel::QtWrapper::Application;

class tst_QtWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("WEXEL_LOG_WRAPPER_FILE", m_files.filePath(QStringLiteral("wrapper.log")).toLocal8Bit());
        qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
        auto *other = new TestModel::TestClass("QtOther");
        new TestModel::QObjectChildren(other);
        m_inspectorTree = new TestModel::QObjectTopLevel(QStringLiteral("Wexel::ToplevelQt"), other);
        QtWrapper::ItemLookup::setCurrent(&m_lookup);
    }

    void init()
    {
        m_lookup.calls.clear();
        m_lookup.menuItems.clear();
        m_lookup.viewItems.clear();
        if (m_interaction)
            m_interaction->reset();
    }

    // The adapter asks for its widget and action classes before they
    // register; once they do, widgets hold items.
    void itemClassesCountOnceRegistered()
    {
        int plain = 0;
        const auto early = m_app.getReadyObjectItem(wrapNative(&plain, "QtOther"), QStringLiteral("File"));
        QVERIFY(!early.isError());
        QCOMPARE(early.value()->toBoolean(), true);

        registerClasses();
        QWidget menu;
        menu.setObjectName(QStringLiteral("menu"));
        m_lookup.menuItems = QStringList{QStringLiteral("File")};
        const auto item = m_app.getReadyObjectItem(wrapNative(&menu, "QWidget"), QStringLiteral("File"));
        QCOMPARE(item.errorMessage(), QString());
        QCOMPARE(item.value()->toString(), QStringLiteral("File"));
        QCOMPARE(m_lookup.calls, QStringList{QStringLiteral("activate File in menu check")});
    }

    void readiness_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("notReady");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("handled");
        QTest::newRow("null object") << "" << "" << "Null object" << false << false;
        QTest::newRow("no interaction delegate") << "QtOther" << "" << "" << true << false;
        QTest::newRow("ready") << "QWidget" << "" << "" << true << true;
        QTest::newRow("not ready") << "QWidget" << "Widget disabled" << "Widget disabled" << false << true;
    }
    void readiness()
    {
        QFETCH(QString, className);
        QFETCH(QString, notReady);
        QFETCH(QString, error);
        QFETCH(bool, ready);
        QFETCH(bool, handled);
        registerClasses();
        m_interaction->notReady = notReady;
        QWidget widget;
        SharedPtr<Object> object =
            className.isEmpty() ? SharedPtr<Object>() : wrapNative(&widget, className.toLatin1().constData());
        QCOMPARE(m_app.checkObjectReady(object).errorMessage(), error);
        QCOMPARE(m_app.isObjectReady(object), ready);
        QCOMPARE(m_app.handlesObject(object), handled);
    }

    void readyItems_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("notReady");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("parent not ready") << "widget" << "Widget hidden" << "Parent object not ready: Widget hidden"
                                          << "" << QStringList();
        QTest::newRow("no widget") << "other" << "" << "" << "true" << QStringList();
        QTest::newRow("action without menu") << "action" << "" << "" << "true" << QStringList();
        QTest::newRow("menu item") << "widget" << "" << "" << "Open"
                                   << QStringList{"activate Open in holder check"};
        QTest::newRow("action's menu item") << "menu action" << "" << "" << "Open"
                                            << QStringList{"activate Open in menu check"};
        QTest::newRow("view item") << "widget" << "" << "" << "Row 2"
                                   << QStringList{"activate Row 2 in holder check", "click Row 2 in holder check"};
        QTest::newRow("missing item") << "widget" << "" << "No item 'Gone'" << ""
                                      << QStringList{"activate Gone in holder check", "click Gone in holder check"};
    }
    void readyItems()
    {
        QFETCH(QString, holder);
        QFETCH(QString, notReady);
        QFETCH(QString, error);
        QFETCH(QString, value);
        QFETCH(QStringList, asked);
        registerClasses();
        m_interaction->notReady = notReady;
        m_lookup.menuItems = QStringList{QStringLiteral("Open")};
        m_lookup.viewItems = QStringList{QStringLiteral("Row 2")};
        QWidget widget;
        widget.setObjectName(QStringLiteral("holder"));
        QMenu menu;
        menu.setObjectName(QStringLiteral("menu"));
        QAction action;
        if (holder == QLatin1String("menu action"))
            action.setMenu(&menu);
        SharedPtr<Object> object = holder == QLatin1String("widget") ? wrapNative(&widget, "QWidget")
            : holder == QLatin1String("other")                     ? wrapNative(&widget, "QtOther")
                                                                   : wrapNative(&action, "QAction");
        const QString item = asked.isEmpty() ? QStringLiteral("Open") : asked.first().section(QLatin1Char(' '), 1, -4);

        const auto result = m_app.getReadyObjectItem(object, item);
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(m_lookup.calls, asked);
        const SharedPtr<Object> ifReady = m_app.getObjectItemIfReady(object, item);
        QCOMPARE(bool(ifReady), error.isEmpty());
        if (value == QLatin1String("true"))
            QCOMPARE(result.value()->type(), Inspector::self()->type(Inspector::Bool));
        if (!value.isEmpty())
            QCOMPARE(ifReady->toString(), value);
    }

    void findObject_data()
    {
        QTest::addColumn<bool>("withMap");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("treeAsked");
        QTest::addColumn<bool>("inspectorAsked");
        QTest::newRow("symbolic through the map") << true << ":ok" << QStringList{"{type='Button' text='OK'}"} << false;
        QTest::newRow("multi-property name") << true << "{type='Button' text='OK'}"
                                            << QStringList{"{type='Button' text='OK'}"} << false;
        QTest::newRow("colon dropped without a map") << false << ":{type='Button' text='OK'}"
                                                     << QStringList{"{type='Button' text='OK'}"} << false;
        QTest::newRow("plain name") << false << "dialog" << QStringList() << true;
        QTest::newRow("dotted name") << true << "dialog.ok" << QStringList() << true;
    }
    void findObject()
    {
        QFETCH(bool, withMap);
        QFETCH(QString, name);
        QFETCH(QStringList, treeAsked);
        QFETCH(bool, inspectorAsked);
        registerClasses();
        QWidget dialog;
        dialog.setObjectName(QStringLiteral("dialog"));
        QPushButton ok(QStringLiteral("OK"), &dialog);
        ok.setObjectName(QStringLiteral("ok"));
        ok.setProperty("type", QStringLiteral("Button"));
        m_tree->tops = {&dialog};
        m_tree->asked.clear();
        m_inspectorTree->tops = {&dialog};
        m_inspectorTree->asked.clear();
        m_inspectorTree->childByNameCalls = 0;
        QScopedPointer<ObjectMap> map(withMap ? new ObjectMap : nullptr);
        if (map)
            map->add(ObjectName(QStringLiteral("{type='Button' text='OK'}")), QStringLiteral(":ok"));

        const SharedPtr<Object> found = m_app.findObject(name);
        QVERIFY(found);
        QCOMPARE(widgetOf(found), name.startsWith(QLatin1String("dialog")) && !name.contains(QLatin1Char('.'))
                                      ? &dialog : static_cast<QWidget *>(&ok));
        QCOMPARE(m_tree->asked.size(), treeAsked.size());
        for (int i = 0; i < treeAsked.size(); ++i)
            QVERIFY(qualifiedNamesEqual(m_tree->asked.at(i), treeAsked.at(i)));
        QCOMPARE(m_inspectorTree->childByNameCalls > 0 || !m_inspectorTree->asked.isEmpty(), inspectorAsked);
    }

    void possibleNameMatch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");
        QTest::newRow("same type") << "{type='Button' text='OK'}" << "{type='Button' text='Cancel'}" << true;
        QTest::newRow("other type") << "{type='Button'}" << "{type='Label'}" << false;
        QTest::newRow("type matched otherwise") << "{type='Button'}" << "{type~='Button'}" << false;
        QTest::newRow("one without type") << "{type='Button'}" << "{text='OK'}" << false;
        QTest::newRow("neither with type") << "{text='OK'}" << "{text='OK'}" << false;
        QTest::newRow("other window") << "{type='Button' window='a'}" << "{type='Button' window='b'}" << false;
        QTest::newRow("other container") << "{type='Button' container='a'}" << "{type='Button' container='b'}"
                                         << false;
        QTest::newRow("other parent") << "{type='Button' parentWidget='a'}" << "{type='Button' parentWidget='b'}"
                                      << false;
        QTest::newRow("window on one side") << "{type='Button' window='a'}" << "{type='Button'}" << true;
        QTest::newRow("same window") << "{type='Button' window='a'}" << "{type='Button' window='a' text='x'}"
                                     << true;
    }
    void possibleNameMatch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QString error;
        const PropertyMap left = parseNameByProperties(a, &error);
        const PropertyMap right = parseNameByProperties(b, &error);
        QCOMPARE(m_app.possibleNameMatch(left, right), match);
        QCOMPARE(m_app.possibleNameMatch(right, left), match);
    }

    void desktopImage_data()
    {
        QTest::addColumn<bool>("alternative");
        QTest::addColumn<QSize>("size");
        QTest::newRow("screen") << false << QSize(800, 800);
        QTest::newRow("the full-screen widget") << true << QSize(800, 800);
    }
    void desktopImage()
    {
        QFETCH(bool, alternative);
        QFETCH(QSize, size);
        const QString ini = m_files.write(QStringLiteral("[General]\nEnableAlternativeScreenshooter = %1\n")
                                              .arg(alternative ? 1 : 0).toUtf8());
        const Settings settings(ini);
        m_app.setWrapperConfig(new QtWrapper::WrapperConfig(settings));
        // The widgets' own image stands in only for a window that fills the screen.
        QWidget window;
        window.setGeometry(0, 0, 800, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QVariantMap shot = m_app.desktopImage(0).toMap();
        m_app.setWrapperConfig(nullptr);
        QImage image;
        QVERIFY(image.loadFromData(qUncompress(shot.value(QStringLiteral("image")).toByteArray()), "BMP"));
        QCOMPARE(image.size(), size);
    }

    void buttons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("qt");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("left") << 1 << int(Qt::LeftButton);
        QTest::newRow("middle") << 2 << int(Qt::MiddleButton);
        QTest::newRow("right") << 4 << int(Qt::RightButton);
        QTest::newRow("wheel") << 8 << 0;
        QTest::newRow("primary") << 16 << int(Qt::LeftButton);
        QTest::newRow("secondary") << 32 << int(Qt::RightButton);
        QTest::newRow("first extra") << 64 << int(Qt::XButton1);
        QTest::newRow("second extra") << 128 << int(Qt::XButton2);
        QTest::newRow("two at once") << 3 << 0;
    }
    void buttons()
    {
        QFETCH(int, button);
        QFETCH(int, qt);
        QCOMPARE(Application::wexelButtonToQtButton(button), qt);
    }

    void modifiers()
    {
        QCOMPARE(Application::wexelModifiersToQtModifiers(Modifier::Shift | Modifier::Alt | Modifier::Control),
                 int(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
        QCOMPARE(Application::wexelModifiersToQtModifiers(Modifier::Win | Modifier::Command), 0);
    }

    void pointerMove()
    {
        registerClasses();
        QVERIFY(Application::useQtNativeFallback());
        QWidget window;
        window.setGeometry(40, 50, 100, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SharedPtr<Object> object = wrapNative(&window, "QWidget");
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));

        const auto moved = m_app.pointerMove(object, Point<2>(3, 4, 0));
        QCOMPARE(moved.errorMessage(), QString());
        QCOMPARE(QCursor::pos(), origin + QPoint(3, 4));
        QCOMPARE(QPoint(moved.value().x, moved.value().y), origin + QPoint(3, 4));
        QCOMPARE(moved.value().extra, -1);

        QVERIFY(!m_app.pointerMove(object, Point<2>()).isError());
        QCOMPARE(QCursor::pos(), origin + QPoint(50, 30));

        int plain = 0;
        QCOMPARE(m_app.pointerMove(wrapNative(&plain, "QtOther"), Point<2>()).errorMessage(),
                 QStringLiteral("No geometry found for object"));
    }

    void pointerPress_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("press");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("call");
        const int left = int(Qt::LeftButton);
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("shift left press") << 1 << int(Modifier::Shift) << true << ""
                                          << QStringLiteral("press 2,3 button %1 state %2").arg(left).arg(shift | left);
        QTest::newRow("shift left release") << 1 << int(Modifier::Shift) << false << ""
                                            << QStringLiteral("release 2,3 button %1 state %2").arg(left).arg(shift);
        QTest::newRow("no button is left") << 0 << 0 << true << ""
                                           << QStringLiteral("press 2,3 button %1 state %1").arg(left);
        QTest::newRow("right") << 4 << int(Modifier::Control) << true << ""
                               << QStringLiteral("press 2,3 button %1 state %2")
                                      .arg(int(Qt::RightButton))
                                      .arg(int(Qt::RightButton) | int(Qt::ControlModifier));
        QTest::newRow("wheel") << 8 << 0 << true << "Invalid button 8" << "";
    }
    void pointerPress()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, press);
        QFETCH(QString, result);
        QFETCH(QString, call);
        registerClasses();
        QWidget window;
        window.resize(30, 20);
        SharedPtr<Object> object = wrapNative(&window, "QWidget");
        const auto pressed =
            m_app.pointerPress(object, Point<2>(2, 3, 0), MouseButton::Value(button), modifiers, press, 1);
        QCOMPARE(pressed.errorMessage(), result);
        QCOMPARE(m_interaction->calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void failedClicks_data()
    {
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::newRow("click with reason") << false << "Covered" << "Covered";
        QTest::newRow("click") << false << "" << "Error preforming a click";
        QTest::newRow("double click") << true << "" << "Error preforming a double click";
    }
    void failedClicks()
    {
        QFETCH(bool, twice);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        registerClasses();
        m_interaction->clickResult = false;
        m_interaction->inspectorError = reason;
        QWidget window;
        window.resize(30, 20);
        SharedPtr<Object> object = wrapNative(&window, "QWidget");
        const auto clicked = twice ? m_app.doubleClick(object, Point<2>(1, 1, 0), MouseButton::LeftButton, 0)
                                   : m_app.pointerClick(object, Point<2>(1, 1, 0), MouseButton::LeftButton, 0, 1);
        QCOMPARE(clicked.errorMessage(), error);
        QCOMPARE(Inspector::self()->lastError(), QString());
    }

    void noInteractionDelegate()
    {
        registerClasses();
        QWidget window;
        SharedPtr<Object> object = wrapNative(&window, "QtGeometryOnly");
        const QString expected = QStringLiteral("No interaction delegate found for object");
        QCOMPARE(m_app.pointerPress(object, Point<2>(), MouseButton::LeftButton, 0, true, 1).errorMessage(), expected);
        QCOMPARE(m_app.pointerClick(object, Point<2>(), MouseButton::LeftButton, 0, 1).errorMessage(), expected);
        QCOMPARE(m_app.doubleClick(object, Point<2>(), MouseButton::LeftButton, 0).errorMessage(), expected);
    }

    // Offscreen: the cursor goes to the button's centre and the delegate
    // clicks it there, with no native attempt and nothing in the log.
    void clickOffscreen()
    {
        registerClasses();
        ButtonWindow shown;
        QVERIFY(shown.exposed());
        QSignalSpy clicked(&shown.button, &QPushButton::clicked);

        const auto result =
            m_app.pointerClick(wrapNative(&shown.button, "QWidget"), Point<2>(), MouseButton::NoButton, 0, 1);
        QCOMPARE(result.errorMessage(), QString());
        QCOMPARE(QCursor::pos(), shown.centre());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(m_interaction->calls,
                 QStringList{QStringLiteral("click 40,20 button %1 modifiers 0").arg(int(Qt::LeftButton))});
        QFile log(m_files.filePath(QStringLiteral("wrapper.log")));
        QVERIFY(!log.exists() || (log.open(QIODevice::ReadOnly) && !log.readAll().contains("Native")));
    }

    void cleanupTestCase()
    {
        QtWrapper::ItemLookup::setCurrent(nullptr);
        Application::s_qobjectDelegate = nullptr;
    }

private:
    void registerClasses()
    {
        if (m_interaction)
            return;
        auto *widget = new TestModel::TestClass("QWidget");
        new TestModel::TestClass("QAction");
        new TestModel::TestClass("QtGeometryOnly");
        new WidgetGeometry(QStringLiteral("QWidget"));
        new WidgetGeometry(QStringLiteral("QtGeometryOnly"));
        m_interaction = new RecordingInteraction(QStringLiteral("QWidget"));
        m_tree = new TestModel::QObjectTopLevel(QStringLiteral("QtAdapterTree"), widget);
        Application::s_qobjectDelegate = m_tree;
    }

    TemporaryFiles m_files;
    Application m_app{false};
    RecordingItemLookup m_lookup;
    RecordingInteraction *m_interaction = nullptr;
    TestModel::QObjectTopLevel *m_tree = nullptr;
    TestModel::QObjectTopLevel *m_inspectorTree = nullptr;
};

QTEST_MAIN(tst_QtWrapper)
#include "tst_qtwrapper.moc"
