#include "activateapplication.h"
#include "autprocess.h"
#include "hook.h"
#include "ipc.h"
#include "nullmessagechannel.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QWidget>

#include <memory>

using namespace Wexel;

class tst_Hook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instance()
    {
        QCOMPARE(Hook::instance(), nullptr);
        auto hook = std::make_unique<Hook>(new IPC(new NullMessageChannel, {}), -1, nullptr,
                                           new AUTProcess, nullptr, 0);
        QCOMPARE(Hook::instance(), hook.get());
        QVERIFY(!hook->spyGui());
        hook->setSpyGui(true);
        QVERIFY(hook->spyGui());
        bool cleared = false;
        connect(hook.get(), &QObject::destroyed, [&] { cleared = Hook::instance() == nullptr; });
        hook.reset();
        QVERIFY(cleared); // gone before those listening to destroyed() hear of it
    }

    // The window that was active stays in front; a widget shown in a scene is left alone.
    void activateApplication()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QWidget first, second;
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        second.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &second);
        QGraphicsScene scene;
        QGraphicsProxyWidget *proxy = scene.addWidget(new QWidget);
        proxy->widget()->show();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not support raise")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not support raise")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not support raise")));
        Wexel::activateApplication(-1);
        QCOMPARE(QApplication::activeWindow(), &second);
    }
};

QTEST_MAIN(tst_Hook)

#include "tst_hook.moc"
