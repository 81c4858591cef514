#include "event.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qteventdelegate.h"
#include "qthookfixture.h"
#include "qwidgetgeometrydelegate.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// What arrived, one line per event of interest.
class Target : public QWidget
{
public:
    QStringList events;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            events << QStringLiteral("%1 button %2 buttons %3 modifiers 0x%4 at %5,%6")
                          .arg(int(event->type()))
                          .arg(int(mouse->button()))
                          .arg(mouse->buttons().toInt())
                          .arg(mouse->modifiers().toInt(), 0, 16)
                          .arg(mouse->position().x())
                          .arg(mouse->position().y());
            break;
        }
        case QEvent::Wheel: {
            const QPoint angle = static_cast<QWheelEvent *>(event)->angleDelta();
            events << QStringLiteral("wheel %1,%2").arg(angle.x()).arg(angle.y());
            break;
        }
        case QEvent::Shortcut:
            events << QStringLiteral("shortcut");
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

ObjectList argumentsOf(const QVariantList &values)
{
    ObjectList arguments;
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString)
            arguments.push_back(Inspector::self()->createPrimitive(value.toString().toUtf8().constData()));
        else
            arguments.push_back(Inspector::self()->createPrimitive(value.toInt()));
    }
    return arguments;
}

const Event *eventNamed(const QString &name)
{
    return Inspector::self()->globalClass()->event(name);
}

} // namespace

// The Qt events a runner sends by name.
class tst_QtEventDelegate : public QObject
{
    Q_OBJECT

private:
    ApplicationEventDelegate *m_delegate = nullptr;

    bool send(const QString &name, QWidget *receiver, const QVariantList &values)
    {
        return m_delegate->sendEvent(eventNamed(name), wrapAndRegisterQObject(receiver), argumentsOf(values));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([this] {
            QtClass::wrapClass(&QObject::staticMetaObject);
            QtClass::wrapClass(&QWidget::staticMetaObject);
            new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
            ApplicationEventDelegate::initQtEvents();
            m_delegate = new ApplicationEventDelegate;
        });
    }

    void declaredInOrder()
    {
        const QStringList names = {"QMouseEvent", "QTouchEvent", "QKeyEvent", "QMoveEvent", "QResizeEvent",
                                   "QWheelEvent", "QCloseEvent", "QShowEvent", "QHideEvent", "QEvent",
                                   "QContextMenuEvent", "QInputMethodEvent", "QDropEvent", "QDragMoveEvent",
                                   "QDragEnterEvent", "QDragLeaveEvent", "QFileOpenEvent", "QHelpEvent",
                                   "QWindowStateChangeEvent", "QShortcutEvent"};
        const Class *global = Inspector::self()->globalClass();
        QCOMPARE(global->numEvents(), 20);
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(global->event(i)->name(), names.at(i));
            QCOMPARE(global->event(i)->index(), i);
        }
        QCOMPARE(eventNamed(QStringLiteral("QKeyEvent"))->signature().size(), 7);
    }

    void delivered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("error");
        const int control = int(Qt::ControlModifier);
        QTest::newRow("press with a state") << "QMouseEvent" << QVariantList{2, 10, 12, 1, control} << true
                                            << QStringList{"2 button 1 buttons 1 modifiers 0x4000000 at 10,12"}
                                            << "";
        QTest::newRow("release with the button held")
            << "QMouseEvent" << QVariantList{3, 10, 12, 1, 1} << true
            << QStringList{"3 button 1 buttons 0 modifiers 0x0 at 10,12"} << "";
        QTest::newRow("buttons and modifiers apart")
            << "QMouseEvent" << QVariantList{5, 3, 4, 0, 2, control} << true
            << QStringList{"5 button 0 buttons 2 modifiers 0x4000000 at 3,4"} << "";
        QTest::newRow("four arguments") << "QMouseEvent" << QVariantList{2, 10, 12, 1} << false << QStringList{}
                                        << "Number of arguments is not equal to signature";
        QTest::newRow("seven arguments") << "QMouseEvent" << QVariantList{2, 10, 12, 1, 0, 0, 0} << false
                                         << QStringList{} << "Number of arguments is not equal to signature";
        QTest::newRow("wheel, vertical") << "QWheelEvent" << QVariantList{10, 12, 120, 0, 2} << true
                                         << QStringList{"wheel 0,120"} << "";
        QTest::newRow("wheel, horizontal") << "QWheelEvent" << QVariantList{10, 12, 120, 0, 1} << true
                                           << QStringList{"wheel 120,0"} << "";
        QTest::newRow("wheel, too few") << "QWheelEvent" << QVariantList{10, 12, 120} << false << QStringList{}
                                        << "Number of arguments is not equal to signature";
        QTest::newRow("shortcut, not delivered") << "QShortcutEvent" << QVariantList{"Ctrl+S", 1, 0} << false
                                                 << QStringList{} << "";
    }

    void delivered()
    {
        QFETCH(QString, name);
        QFETCH(QVariantList, values);
        QFETCH(bool, result);
        QFETCH(QStringList, events);
        QFETCH(QString, error);
        QtHookFixture fixture;
        Target target;
        target.resize(100, 50);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        target.events.clear();
        Inspector::self()->setError(QString());
        QCOMPARE(send(name, &target, values), result);
        QCOMPARE(target.events, events);
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void dragEnterAfterPressStartsOneDrag()
    {
        QtHookFixture fixture;
        Target target;
        target.resize(100, 50);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QVERIFY(send(QStringLiteral("QMouseEvent"), &target, {2, 10, 12, 1, 0}));
        QCOMPARE(ApplicationEventDelegate::lastEventType, 2);
        target.events.clear();
        QVERIFY(!send(QStringLiteral("QDragEnterEvent"), &target, {20, 22}));
        QCOMPARE(target.events, QStringList{"5 button 0 buttons 1 modifiers 0x0 at 20,22"});
        QVERIFY(!send(QStringLiteral("QDragEnterEvent"), &target, {20, 22}));
        QCOMPARE(target.events.size(), 1);
    }

    void blockedAndRefusedReceivers()
    {
        QtHookFixture fixture;
        Target target;
        target.setObjectName(QStringLiteral("target"));
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &modal);
        // Blocked: handled, the widget stays open.
        QVERIFY(send(QStringLiteral("QCloseEvent"), &target, {}));
        QVERIFY(target.isVisible());
        QVERIFY2(Inspector::self()->lastError().endsWith(QLatin1String("' is blocked by a modal dialog")),
                 qPrintable(Inspector::self()->lastError()));
        modal.hide();
        QVERIFY(!send(QStringLiteral("QCloseEvent"), &target, {}));
        QVERIFY(!target.isVisible());

        QVERIFY(!m_delegate->sendEvent(eventNamed(QStringLiteral("QShowEvent")), Inspector::self()->createPrimitive(3),
                                       ObjectList()));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("object should be QObject derived"));
    }
};

QTEST_MAIN(tst_QtEventDelegate)
#include "tst_qteventdelegate.moc"
