#include "eventhandler.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "notifycallback.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"

#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using Message = TestSupport::HookTestSeam::Message;

namespace {

bool passOn(void *, QObject *, QEvent *)
{
    return false;
}

// Handler name and receiver of each "callBack".
QStringList callBacks(TestSupport::HookTestSeam &seam)
{
    QStringList calls;
    for (const Message &message : seam.messagesNamed(QStringLiteral("callBack"))) {
        const SharedPtr<Object> receiver =
            seam.hook()->objectById(message.arguments.value(1).toString().section(QLatin1Char(','), 0, 0).toInt());
        QObject *object = receiver ? retrieveQObject(receiver) : nullptr;
        calls << message.arguments.value(0).toString() + QLatin1Char(' ')
                + (object ? object->objectName() : QStringLiteral("<none>"));
    }
    return calls;
}

class SceneSubclass : public QGraphicsScene
{
};

} // namespace

// Script event handlers run for the events Qt delivers while nothing records.
class tst_QtEventHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            QtClass::wrapClass(&QObject::staticMetaObject);
            QtClass::wrapClass(&QAbstractButton::staticMetaObject);
            QtClass::wrapClass(&QPushButton::staticMetaObject);
            QtClass::wrapClass(&QMessageBox::staticMetaObject);
        });
    }

    void cleanup() { Inspector::self()->clearEventHandlers(); }

    void names_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << "QMouseEvent";
        QTest::newRow("key release") << int(QEvent::KeyRelease) << "QKeyEvent";
        QTest::newRow("style change") << int(QEvent::StyleChange) << "QEvent";
        QTest::newRow("tablet press") << int(QEvent::TabletPress) << "QTabletEvent";
        QTest::newRow("touch cancel") << int(QEvent::TouchCancel) << "QTouchEvent";
        QTest::newRow("drag move") << int(QEvent::DragMove) << "QDragMoveEvent";
        QTest::newRow("timer") << int(QEvent::Timer) << "";
        QTest::newRow("paint") << int(QEvent::Paint) << "";
    }

    void names()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(eventTypeToString(QEvent::Type(type)), name);
    }

    void classHandlerServesSubclassesInOrder()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        const NotifyCallback callback(&fixture.application(), passOn);
        QPushButton button(QStringLiteral("OK"));
        button.setObjectName(QStringLiteral("ok"));
        QLabel label;
        label.setObjectName(QStringLiteral("label"));
        Inspector *inspector = Inspector::self();
        QVERIFY(inspector->installGlobalEventHandler(QStringLiteral("QMouseEvent"), QStringLiteral("global")));
        QVERIFY(inspector->installClassEventHandler(QStringLiteral("QAbstractButton"), QStringLiteral("QMouseEvent"),
                                                    QStringLiteral("byClass")));
        QVERIFY(inspector->installObjectEventHandler(wrapAndRegisterQObject(&button), QStringLiteral("QMouseEvent"),
                                                     QStringLiteral("byObject")));
        seam.clearMessages();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &move);
        QCOMPARE(callBacks(seam), (QStringList{"byObject ok", "byClass ok", "global ok", "global label"}));

        // Nothing records: with recording on, no handler runs.
        seam.clearMessages();
        seam.setEventRecordingEnabled(true);
        seam.clearMessages();
        QCoreApplication::sendEvent(&label, &move);
        QVERIFY(callBacks(seam).isEmpty());
    }

    // Windows, graphics objects and scenes, subclasses too, never reach the
    // handlers; other objects do.
    void receiversWithoutHandlers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("called");
        QTest::newRow("plain object") << "object" << true;
        QTest::newRow("widget") << "widget" << true;
        QTest::newRow("window") << "window" << false;
        QTest::newRow("graphics object") << "graphicsWidget" << false;
        QTest::newRow("scene") << "scene" << false;
        QTest::newRow("scene subclass") << "sceneSubclass" << false;
    }
    void receiversWithoutHandlers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, called);
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        const NotifyCallback callback(&fixture.application(), passOn);
        std::unique_ptr<QObject> receiver;
        if (kind == QLatin1String("object"))
            receiver = std::make_unique<QObject>();
        else if (kind == QLatin1String("widget"))
            receiver = std::make_unique<QWidget>();
        else if (kind == QLatin1String("window"))
            receiver = std::make_unique<QWindow>();
        else if (kind == QLatin1String("graphicsWidget"))
            receiver = std::make_unique<QGraphicsWidget>();
        else if (kind == QLatin1String("scene"))
            receiver = std::make_unique<QGraphicsScene>();
        else
            receiver = std::make_unique<SceneSubclass>();
        receiver->setObjectName(kind);
        QVERIFY(Inspector::self()->installGlobalEventHandler(QStringLiteral("QEvent"), QStringLiteral("onStyle")));
        seam.clearMessages();
        QEvent style(QEvent::StyleChange);
        QCoreApplication::sendEvent(receiver.get(), &style);
        QCOMPARE(callBacks(seam), called ? QStringList{ QStringLiteral("onStyle ") + kind } : QStringList());
    }

    void shownWindowsGetTheirSyntheticName()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        const NotifyCallback callback(&fixture.application(), passOn);
        Inspector *inspector = Inspector::self();
        for (const char *name : {"QShowEvent", "MessageBoxOpened", "DialogOpened", "ToplevelWidgetOpened"})
            QVERIFY(inspector->installGlobalEventHandler(QString::fromLatin1(name), QStringLiteral("on") + name));
        QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"));
        box.setObjectName(QStringLiteral("box"));
        seam.clearMessages();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QStringList boxCalls = callBacks(seam).filter(QStringLiteral(" box"));
        QCOMPARE(boxCalls, (QStringList{"onQShowEvent box", "onMessageBoxOpened box"}));

        // A child widget that is not a window gets no synthetic name.
        QWidget window;
        auto *child = new QWidget(&window);
        child->setObjectName(QStringLiteral("child"));
        child->hide();
        window.show();
        seam.clearMessages();
        child->show();
        QCOMPARE(callBacks(seam), (QStringList{"onQShowEvent child"}));
    }
};

QTEST_MAIN(tst_QtEventHandlers)
#include "tst_qteventhandlers.moc"
