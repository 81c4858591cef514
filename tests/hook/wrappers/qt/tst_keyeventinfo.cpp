#include "keyeventinfo.h"
#include "qguiprivateheaders.h"
#include "replaytypetext_qpa.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Keeps its key events as "press|release key modifiers text".
class KeyWindow : public QWindow
{
public:
    QStringList events;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            events << QStringLiteral("%1 %2 %3 %4")
                          .arg(event->type() == QEvent::KeyPress ? QStringLiteral("press") : QStringLiteral("release"))
                          .arg(QString::number(key->key(), 16))
                          // As fed: QKeyEvent's own answer flips the bit of a modifier key.
                          .arg(QString::number(int(static_cast<QInputEvent *>(key)->modifiers()), 16))
                          .arg(key->text());
            return true;
        }
        return QWindow::event(event);
    }
};

QString describe(const std::vector<KeyEventInfo> &events)
{
    QStringList parts;
    for (const KeyEventInfo &event : events)
        parts << QStringLiteral("%1 %2 %3")
                     .arg(QString::number(int(event.key), 16))
                     .arg(QString::number(int(event.modifiers), 16))
                     .arg(event.text);
    return parts.join(QLatin1Char('|'));
}

QString stroke(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    return QStringLiteral("%1 %2 %3").arg(QString::number(int(key), 16)).arg(QString::number(int(modifiers), 16)).arg(text);
}

} // namespace

// Typed text as key strokes, and its replay on a window.
class tst_KeyEventInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textToKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("strokes");
        QTest::addColumn<QString>("error");

        const QString none;
        QTest::newRow("return") << "<Return>" << QStringList{stroke(Qt::Key_Return, {}, none)} << none;
        QTest::newRow("control word") << "<Control+A>"
                                      << QStringList{stroke(Qt::Key_A, Qt::ControlModifier, none)} << none;
        QTest::newRow("command word") << "<Command+C>"
                                      << QStringList{stroke(Qt::Key_C, Qt::ControlModifier, none)} << none;
        QTest::newRow("cmd word") << "<Cmd+V>" << QStringList{stroke(Qt::Key_V, Qt::ControlModifier, none)} << none;
        QTest::newRow("numpad") << "<NumPad5>" << QStringList{stroke(Qt::Key_5, Qt::KeypadModifier, "5")} << none;
        QTest::newRow("keypad") << "<Keypad_5>" << QStringList{stroke(Qt::Key_5, Qt::KeypadModifier, "5")} << none;
        QTest::newRow("keypad ctrl") << "<NumPadCtrl+5>"
                                     << QStringList{stroke(Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, none)}
                                     << none;
        QTest::newRow("shift alone") << "<Shift>" << QStringList{stroke(Qt::Key_Shift, {}, none)} << none;
        QTest::newRow("control alone") << "<Control>" << QStringList{stroke(Qt::Key_Control, {}, none)} << none;
        QTest::newRow("numpad shift alone") << "<NumPadShift>" << QStringList{stroke(Qt::Key_Shift, {}, none)}
                                            << none;
        // Not a lone modifier: Qt's parser reads the key name.
        QTest::newRow("shift lower case") << "<shift>" << QStringList{stroke(Qt::Key_Shift, {}, none)} << none;
        QTest::newRow("f5") << "<F5>" << QStringList{stroke(Qt::Key_F5, {}, none)} << none;
        QTest::newRow("letter in brackets") << "<a>" << QStringList{stroke(Qt::Key_A, {}, "A")} << none;
        QTest::newRow("hello") << "Hello"
                               << QStringList{stroke(Qt::Key_H, Qt::ShiftModifier, "H"), stroke(Qt::Key_E, {}, "e"),
                                              stroke(Qt::Key_L, {}, "l"), stroke(Qt::Key_L, {}, "l"),
                                              stroke(Qt::Key_O, {}, "o")}
                               << none;
        QTest::newRow("digits and punctuation")
            << "1." << QStringList{stroke(Qt::Key_1, {}, "1"), stroke(Qt::Key_Period, {}, ".")} << none;
        QTest::newRow("no mixing") << "a<Tab>"
                                   << QStringList{stroke(Qt::Key_A, {}, "a"), stroke(Qt::Key_Less, {}, "<"),
                                                  stroke(Qt::Key_T, Qt::ShiftModifier, "T"), stroke(Qt::Key_A, {}, "a"),
                                                  stroke(Qt::Key_B, {}, "b"), stroke(Qt::Key_Greater, {}, ">")}
                                   << none;
        QTest::newRow("empty brackets") << "<>" << QStringList() << none;
        QTest::newRow("lone less") << "<" << QStringList{stroke(Qt::Key_Less, {}, "<")} << none;
        QTest::newRow("lone greater") << ">" << QStringList{stroke(Qt::Key_Greater, {}, ">")} << none;
        QTest::newRow("empty") << "" << QStringList() << none;
        QTest::newRow("two chords") << "<Ctrl+A, Ctrl+B>" << QStringList()
                                    << "Qt failed to parse key sequence for shortcut text \"Ctrl+A, Ctrl+B\"";
        QTest::newRow("unknown name") << "<NoSuchKey>" << QStringList()
                                      << "Qt failed to parse shortcut text \"NoSuchKey\"";
    }

    void textToKeys()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, strokes);
        QFETCH(QString, error);
        std::vector<KeyEventInfo> events{KeyEventInfo(Qt::Key_Z, {}, QStringLiteral("stale"))};
        const FunctionCallResult<void> result = textToKeyEventInfo(text, events);
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(describe(events), strokes.join(QLatin1Char('|')));
    }

    void commandWordFollowsTheSwapAttribute()
    {
        QCoreApplication::setAttribute(Qt::AA_MacDontSwapCtrlAndMeta, true);
        const auto normalized = normalizeSpecialKeyText(QStringLiteral("Command+C"));
        QCoreApplication::setAttribute(Qt::AA_MacDontSwapCtrlAndMeta, false);
        QCOMPARE(normalized.first, QStringLiteral("Meta+C"));
        QCOMPARE(normalized.second, Qt::KeyboardModifiers());
    }

    void prefixOnlyAtTheStart()
    {
        QString name = QStringLiteral("Ctrl+NumPad5");
        Qt::KeyboardModifiers modifiers;
        tryHandleNumPad(name, modifiers);
        QCOMPARE(name, QStringLiteral("Ctrl+NumPad5"));
        QCOMPARE(modifiers, Qt::KeyboardModifiers());
        name = QStringLiteral("NumPadKeypad_5");
        tryHandleNumPad(name, modifiers);
        QCOMPARE(name, QStringLiteral("Keypad_5"));
        QCOMPARE(modifiers, Qt::KeypadModifier);
    }

    void sequenceSplit()
    {
        const int combined = int(Qt::ControlModifier | Qt::ShiftModifier) | Qt::Key_F5;
        QCOMPARE(keyFromSequence(combined), Qt::Key_F5);
        QCOMPARE(modifiersFromSequence(combined), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(keyFromSequence(int(Qt::ControlModifier)), Qt::Key_unknown);
    }

    void replay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("held");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("ctrl chord") << "<Ctrl+A>" << 0
                                    << QStringList{"press 1000021 4000000 ", "press 41 4000000 ",
                                                   "release 41 4000000 ", "release 1000021 0 "};
        QTest::newRow("hello") << "Hello" << 0
                               << QStringList{"press 1000020 2000000 ", "press 48 2000000 H", "release 48 2000000 H",
                                              "release 1000020 0 ", "press 45 0 e", "release 45 0 e",
                                              "press 4c 0 l", "release 4c 0 l", "press 4c 0 l", "release 4c 0 l",
                                              "press 4f 0 o", "release 4f 0 o"};
        QTest::newRow("shift alone") << "<Shift>" << 0
                                     << QStringList{"press 1000020 0 ", "release 1000020 0 "};
        QTest::newRow("numpad") << "<NumPad5>" << 0 << QStringList{"press 35 20000000 5", "release 35 20000000 5"};
        QTest::newRow("shift held") << "a" << int(Qt::ShiftModifier)
                                    << QStringList{"release 1000020 0 ", "press 41 0 a", "release 41 0 a",
                                                   "press 1000020 2000000 "};
        QTest::newRow("empty") << "" << 0 << QStringList();
        QTest::newRow("two chords") << "<Ctrl+A, Ctrl+B>" << 0 << QStringList();
    }

    void replay()
    {
        QFETCH(QString, text);
        QFETCH(int, held);
        QFETCH(QStringList, events);
        KeyWindow window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QGuiPrivateHeaders::setKeyboardModifiers(Qt::KeyboardModifiers(held));
        const FunctionCallResult<void> result = replayTypeText(&window, text);
        QGuiPrivateHeaders::setKeyboardModifiers(Qt::NoModifier);
        QCOMPARE(result.isError(), text.contains(QLatin1Char(',')));
        QCOMPARE(window.events, events);
    }
};

QTEST_MAIN(tst_KeyEventInfo)
#include "tst_keyeventinfo.moc"
