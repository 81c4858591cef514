// The message box handler in the graphical front end (offscreen platform).
#include "messageboxhandler.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using Tavlo::MessageBoxHandler;

using Buttons = QMessageBox::StandardButtons;
using Button = QMessageBox::StandardButton;

class tst_MessageBoxGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::AskUser);
    }

    void shownBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Button>("expectedDefault");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<Button>("click");

        QTest::newRow("question, first accepting button is the default")
            << int(MessageBoxHandler::questionType)
            << (QMessageBox::Cancel | QMessageBox::Ok | QMessageBox::Save) << QMessageBox::NoButton
            << QMessageBox::Ok << QMessageBox::Question << QMessageBox::Cancel;
        // Yes has the yes role, not the accept role.
        QTest::newRow("question, yes/no without default")
            << int(MessageBoxHandler::questionType) << (QMessageBox::Yes | QMessageBox::No)
            << QMessageBox::NoButton << QMessageBox::NoButton << QMessageBox::Question
            << QMessageBox::No;
        QTest::newRow("warning, given default")
            << int(MessageBoxHandler::warningType)
            << (QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Retry) << QMessageBox::Retry
            << QMessageBox::Retry << QMessageBox::Warning << QMessageBox::Cancel;
        QTest::newRow("critical, cancel only has no accepting default")
            << int(MessageBoxHandler::criticalType) << Buttons(QMessageBox::Cancel)
            << QMessageBox::NoButton << QMessageBox::NoButton << QMessageBox::Critical
            << QMessageBox::Cancel;
        QTest::newRow("information") << int(MessageBoxHandler::informationType)
            << Buttons(QMessageBox::Ok) << QMessageBox::Ok << QMessageBox::Ok
            << QMessageBox::Information << QMessageBox::Ok;
    }
    void shownBox()
    {
        QFETCH(int, type);
        QFETCH(Buttons, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(Button, expectedDefault);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(Button, click);

        Buttons shownButtons;
        Button shownDefault = QMessageBox::NoButton;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownButtons = box->standardButtons();
            shownDefault = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                : QMessageBox::NoButton;
            shownIcon = box->icon();
            format = box->textFormat();
            box->button(click)->click();
        });

        using StaticCall = Button (*)(QWidget *, const QString &, const QString &,
                                      const QString &, Buttons, Button);
        static const StaticCall calls[] = {
            &MessageBoxHandler::critical, &MessageBoxHandler::information,
            &MessageBoxHandler::question, &MessageBoxHandler::warning
        };
        const StaticCall call = calls[type];
        const Button answer = call(nullptr, QStringLiteral("box"), QStringLiteral("Title"),
                                   QStringLiteral("A <a href=\"x\">link</a>"), buttons,
                                   defaultButton);
        QCOMPARE(answer, click);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(shownDefault, expectedDefault);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(format, Qt::RichText);
    }

    void answeredWithoutBox_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<Button>("expected");

        QTest::newRow("default acts as accept") << int(MessageBoxHandler::Default) << "box"
                                                << QMessageBox::Yes;
        QTest::newRow("reject") << int(MessageBoxHandler::Reject) << "box" << QMessageBox::No;
        QTest::newRow("automatic answer wins") << int(MessageBoxHandler::Reject) << "answered"
                                               << QMessageBox::Yes;
        QTest::newRow("automatic answer without a default action")
            << int(MessageBoxHandler::AskUser) << "answered" << QMessageBox::Yes;
    }
    void answeredWithoutBox()
    {
        QFETCH(int, action);
        QFETCH(QString, identifier);
        QFETCH(Button, expected);

        MessageBoxHandler *handler = MessageBoxHandler::instance();
        handler->setDefaultAction(MessageBoxHandler::DefaultAction(action));
        handler->setAutomaticAnswer(QStringLiteral("answered"), QMessageBox::Yes);
        bool boxShown = false;
        QTimer::singleShot(0, this, [&]() {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                boxShown = true;
                modal->close();
            }
        });
        QCOMPARE(MessageBoxHandler::question(nullptr, identifier, QStringLiteral("Title"),
                                             QStringLiteral("Text"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                 expected);
        QCoreApplication::processEvents();
        QVERIFY(!boxShown);
    }

    void bestSuitParent()
    {
        QCOMPARE(MessageBoxHandler::currentBestSuitParent(), nullptr);
        QWidget window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(MessageBoxHandler::currentBestSuitParent(), &window);
    }
};

QTEST_MAIN(tst_MessageBoxGui)

#include "tst_messageboxgui.moc"
