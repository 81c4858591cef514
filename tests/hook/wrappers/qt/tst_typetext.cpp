/*
 * Types text into a real line edit and compares the key events an EventLog recorded there with
 * expected lines. Field supplies the active window with its edit; tests build the hook fixture
 * first, then show the Field, then attach the log. replayTypeText is checked by its returned
 * error, while startReplayTypeText only makes a request, so those tests also count the
 * waitForFinish and waitForFinishDone messages that HookTestSeam recorded. The last pair of slots
 * checks the parsing of key names without a widget.
 */
#include "hooktestseam.h"
#include "inspector.h"
#include "replaytypetext.h"
#include "widgetinputfixture.h"

#include <QtGui/QShortcut>
#include <QtTest/QtTest>
#include <QtWidgets/QDialog>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
// A line edit in an active window.
struct Field
{
    // The edit is a child of window, which deletes it. window must stay declared first, because
    // the initializer of edit uses it as the parent.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);

    // Fails if the window is not shown or does not become active in time. Key focus needs an
    // active window, so callers verify this before they type.
    bool shown()
    {
        if (!WidgetInput::show(window, QSize(200, 60)))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};
} // namespace

// Typed text as the widget receives it.
class tst_TypeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WidgetInput::registerOnce(); }

    // A received line holds the event, the key code in hex, the modifiers in hex and the text.
    // "keypress 43 4000000 C" is Qt::Key_C with Qt::ControlModifier. A line that ends in a space
    // has an empty text.
    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("received");
        // The outer pair of brackets is taken off, which leaves "<", key code 3c.
        QTest::newRow("a lone less-than between brackets") << "<<>" << QStringList{"keypress 3c 0 <", "keyrelease 3c 0 <"};
        // The press of a modifier already carries its own bit, its release no longer does: 4000000
        // on the way down, 0 on the way up.
        QTest::newRow("Ctrl+C") << "<Ctrl+C>"
                                << QStringList{"keypress 1000021 4000000 ", "keypress 43 4000000 C",
                                               "keyrelease 43 4000000 C", "keyrelease 1000021 0 "};
        QTest::newRow("Shift alone") << "<Shift>"
                                     << QStringList{"keypress 1000020 2000000 ", "keyrelease 1000020 0 "};
        // 20000000 is Qt::KeypadModifier. It comes as a flag on the key alone, without a press of
        // its own as Ctrl has.
        QTest::newRow("keypad") << "<NumPad5>" << QStringList{"keypress 35 20000000 5", "keyrelease 35 20000000 5"};
        QTest::newRow("keypad, other prefix")
            << "<Keypad_5>" << QStringList{"keypress 35 20000000 5", "keyrelease 35 20000000 5"};
        // The order is Shift, Ctrl, Alt, Meta, although the text names Ctrl first. Presses add up
        // 2000000, 6000000, e000000, 1e000000. Releases go in the same order, not in reverse, and
        // leave 1c000000, 18000000, 10000000 and 0.
        QTest::newRow("four modifiers in their order")
            << "<Ctrl+Shift+Alt+Meta+K>"
            << QStringList{"keypress 1000020 2000000 ",   "keypress 1000021 6000000 ",   "keypress 1000023 e000000 ",
                           "keypress 1000022 1e000000 ",  "keypress 4b 1e000000 K",      "keyrelease 4b 1e000000 K",
                           "keyrelease 1000020 1c000000 ", "keyrelease 1000021 18000000 ", "keyrelease 1000023 10000000 ",
                           "keyrelease 1000022 0 "};
        // A capital letter has the Shift bit but no Shift key press before it. The key code is
        // that of the capital in both cases: "e" comes as 45 with the text "e".
        QTest::newRow("Hello") << "Hello"
                               << QStringList{"keypress 48 2000000 H", "keyrelease 48 2000000 H", "keypress 45 0 e",
                                              "keyrelease 45 0 e",     "keypress 4c 0 l",         "keyrelease 4c 0 l",
                                              "keypress 4c 0 l",       "keyrelease 4c 0 l",       "keypress 4f 0 o",
                                              "keyrelease 4f 0 o"};
        QTest::newRow("brackets inside are characters")
            << "x<y" << QStringList{"keypress 58 0 x", "keyrelease 58 0 x", "keypress 3c 0 <", "keyrelease 3c 0 <",
                                    "keypress 59 0 y", "keyrelease 59 0 y"};
        QTest::newRow("a key beyond Latin-1 has no text")
            << "<Delete>" << QStringList{"keypress 1000007 0 ", "keyrelease 1000007 0 "};
        QTest::newRow("Return") << "<Return>" << QStringList{"keypress 1000004 0 \r", "keyrelease 1000004 0 \r"};
        // Double brackets send the shortcut override event alone, with no press or release after
        // it.
        QTest::newRow("override only") << "<<F1>>" << QStringList{"keyoverride 1000030 0 "};
    }

    void keys()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, received);
        QtHookFixture fixture;
        Field field;
        QVERIFY(field.shown());
        // Attached after the window is active, so the log starts with the typing.
        EventLog log(field.edit);
        const FunctionCallResult<void> typed = replayTypeText(field.edit, text, false);
        QCOMPARE(typed.errorMessage(), QString());
        QTRY_COMPARE(log.keyLines(), received);
        QVERIFY(field.edit->hasFocus());
    }

    // The first two errors quote the whole text with its brackets, the other two just the part
    // between them. "Ctrl+A, B" names two chords, and one sequence may hold one.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty brackets") << "<>" << "Invalid special key sequence \"<>\"";
        QTest::newRow("empty double brackets") << "<<>>" << "Invalid special key sequence \"<<>>\"";
        QTest::newRow("no such key") << "<NoSuchKey>" << "Could not convert 'NoSuchKey' to modifier and key code";
        QTest::newRow("two keys") << "<Ctrl+A, B>" << "Could not convert 'Ctrl+A, B' to modifier and key code";
    }

    // Refused texts post nothing and open no call the runner would wait on.
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        Field field;
        QVERIFY(field.shown());
        EventLog log(field.edit);
        seam.clearMessages();
        const FunctionCallResult<void> request = startReplayTypeText(field.edit, text);
        // Two forms of refusal pass. Either the request returns the error and no waitForFinish was
        // sent, or one waitForFinish is closed by one waitForFinishDone with a single argument and
        // the error is left in the Inspector.
        if (request.isError()) {
            QCOMPARE(request.errorMessage(), error);
            QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 0);
        } else {
            QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
            QTRY_COMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
            QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).first().arguments.size(), 1);
            QCOMPARE(Inspector::self()->lastError(), error);
        }
        // Stray keys would arrive through the event loop, so it runs for a while before the log is
        // expected to be empty.
        QTest::qWait(20);
        QCOMPARE(log.keyLines(), QStringList());
    }

    // The request: nothing for an empty text, else one call the runner
    // waits on, released once the keys are queued.
    void asynchronous()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        Field field;
        QVERIFY(field.shown());
        EventLog log(field.edit);
        seam.clearMessages();
        // No message at all may be sent here, since a waitForFinish without its end would leave
        // the runner waiting.
        QVERIFY(!startReplayTypeText(field.edit, QString()).isError());
        QCOMPARE(seam.messages().size(), 0);
        QVERIFY(!startReplayTypeText(field.edit, QStringLiteral("ab")).isError());
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        // Posted: nothing is typed before the event loop runs.
        QCOMPARE(log.keyLines(), QStringList());
        QTRY_COMPARE(field.edit->text(), QStringLiteral("ab"));
        // Compared without a retry: by the time the text is complete the release must have been
        // sent. It has no argument, unlike the release after a refusal.
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).first().arguments.size(), 0);
    }

    void widgetGoneOrHidden()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        auto *field = new Field;
        QVERIFY(field->shown());
        // Gone while its window is being activated.
        QTimer::singleShot(0, this, [field] { delete field; });
        // field->edit is read before the call. The timer then fires in the event loop that the
        // call runs while it waits for activation, so field must not be used after this statement.
        QCOMPARE(replayTypeText(field->edit, QStringLiteral("x"), false).errorMessage(),
                 QStringLiteral("Widget deleted while activating its toplevel-window"));
        QCOMPARE(replayTypeText(nullptr, QStringLiteral("x"), false).errorMessage(),
                 QStringLiteral("Cannot type on null-widget"));
        QLineEdit hidden;
        seam.clearMessages();
        // The request itself succeeds for a hidden widget. The refusal comes later, with the
        // release, as the Inspector's last error.
        QVERIFY(!startReplayTypeText(&hidden, QStringLiteral("x")).isError());
        QTRY_COMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
        QVERIFY2(Inspector::self()->lastError().endsWith(QLatin1String("' is hidden")),
                 qPrintable(Inspector::self()->lastError()));
    }

    // A key a shortcut takes is not typed, and the typing succeeds.
    void shortcutTakesTheKey()
    {
        QtHookFixture fixture;
        Field field;
        int activated = 0;
        // Declared after field, so it is destroyed before the window that is its parent, which
        // would otherwise delete an object on the stack.
        QShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+S")), &field.window);
        connect(&shortcut, &QShortcut::activated, this, [&] { ++activated; });
        QVERIFY(field.shown());
        EventLog log(field.edit);
        QCOMPARE(replayTypeText(field.edit, QStringLiteral("<Ctrl+S>"), false).errorMessage(), QString());
        // The shortcut has already fired when the call returns. The log below stays empty
        // altogether, so the edit does not get the press and release of Ctrl either.
        QCOMPARE(activated, 1);
        QTest::qWait(20);
        QCOMPARE(log.keyLines(), QStringList());
    }

    // A shortcut that opens a modal dialog: the runner's call ends while the
    // dialog is open, and only once.
    void modalShortcutReleasesEarly()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        Field field;
        // Stays -1 until the timer has run, so 0 would mean that the dialog was open and the call
        // not yet released.
        int doneWhileOpen = -1;
        QShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+O")), &field.window);
        connect(&shortcut, &QShortcut::activated, this, [&] {
            QDialog dialog(&field.window);
            // Fires inside the loop of dialog.exec(), counts the releases sent so far and closes
            // the dialog. Without it exec() would not return.
            QTimer::singleShot(200, &dialog, [&] {
                doneWhileOpen = int(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size());
                dialog.reject();
            });
            dialog.exec();
        });
        QVERIFY(field.shown());
        seam.clearMessages();
        QVERIFY(!startReplayTypeText(field.edit, QStringLiteral("<Ctrl+O>")).isError());
        QTRY_COMPARE(doneWhileOpen, 1);
        // Gives a second release, sent after the dialog has closed, the time to show up before the
        // count.
        QTest::qWait(50);
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).first().arguments.size(), 0);
    }

    // A modifier's name alone is a key with state 0, but before a "+" it is a modifier: "Control"
    // gives Key_Control and 0, "Control+X" gives Key_X and ControlModifier. "Cmd" and "Command"
    // stand for Control too.
    void keyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("state");
        QTest::newRow("Control alone") << "Control" << int(Qt::Key_Control) << 0;
        QTest::newRow("Cmd alone") << "Cmd" << int(Qt::Key_Control) << 0;
        QTest::newRow("Command in a chord") << "Command+Shift+F5" << int(Qt::Key_F5)
                                            << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Control in a chord") << "Control+X" << int(Qt::Key_X) << int(Qt::ControlModifier);
        // The keypad prefix sits on the modifier here and still marks the whole chord: Key_7 with
        // both the Control and the Keypad bit.
        QTest::newRow("keypad with Ctrl") << "NumPadCtrl+7" << int(Qt::Key_7)
                                          << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void keyNames()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, state);
        // No row expects -1, so an output that was never written fails the comparison.
        int gotKey = -1, gotState = -1;
        QVERIFY(stringToKeyAndState(name, &gotKey, &gotState));
        QCOMPARE(gotKey, key);
        QCOMPARE(gotState, state);
    }
};

QTEST_MAIN(tst_TypeText)
#include "tst_typetext.moc"
