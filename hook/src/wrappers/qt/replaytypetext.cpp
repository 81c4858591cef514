#include "replaytypetext.h"

#include "finputevents.h"
#include "hook.h"
#include "keyeventinfo.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "qwindowinteractiondelegate.h"
#include "sendqevent.h"
#include "wrapperlog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>

// Qt GUI's shortcut pass; its declaration lives only in the test library's
// headers.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace Wexel {
namespace QtWrapper {

namespace {

using Result = FunctionCallResult<void>;

Result activateToplevel(QWidget *widget)
{
    QPointer<QWidget> target(widget);
    const bool ignore = ignoreWindowFocusFailure();
    const qint64 limit = ignore ? 50 : 5000;
    target->activateWindow();
    QElapsedTimer timer;
    timer.start();
    do {
        sleepFor(50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    } while (target && !target->isActiveWindow() && timer.elapsed() < limit);
    if (!target)
        return Result::error(QStringLiteral("Widget deleted while activating its toplevel-window"));
    if (!target->isActiveWindow() && !ignore)
        return Result::error(QStringLiteral("Could not activate toplevel-window for widget"));
    return Result();
}

void postKey(QObject *receiver, QEvent::Type type, int key, int state, const QString &text)
{
    postInputEvent(receiver, FKeyEvent::construct(type, key, 0, state, text, false, 1));
}

Result typeSpecialKey(QWidget *target, const QString &text, AsyncCallHolder &holder, bool asynchronous)
{
    QEvent::Type type = QEvent::KeyPress;
    QString name = text.mid(1, text.size() - 2);
    if (name.size() > 2 && name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>'))) {
        type = QEvent::ShortcutOverride;
        name = name.mid(1, name.size() - 2);
    }
    int key = 0, state = 0;
    if (!stringToKeyAndState(name, &key, &state))
        return Result::error(QStringLiteral("Could not convert '%1' to modifier and key code").arg(name));
    QString eventText = name;
    if (name.size() != 1) {
        const int code = keyToAsciiCode(key);
        // Keys above Latin-1 have no text of their own.
        eventText = code > 0 && code < 256 ? QString(QChar(code)) : QString();
    }
    const int modifiers = state | int(modifierOfKey(key));
    if (type == QEvent::ShortcutOverride) {
        postKey(target, type, key, modifiers, eventText);
        holder.setResult(true);
        return Result();
    }
    AsyncCallRelease release(&holder, true);
    if (asynchronous)
        QCoreApplication::postEvent(&release, new QEvent(QEvent::Type(AsyncCallRelease::EventType)));
    if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::KeyboardModifiers(modifiers), eventText, false, 1)) {
        holder.setResult(true);
        return Result();
    }
    postKeyModifiers(target, true, state);
    postKey(target, QEvent::KeyPress, key, modifiers, eventText);
    postKey(target, QEvent::KeyRelease, key, state, eventText);
    postKeyModifiers(target, false, state);
    holder.setResult(true);
    return Result();
}

void typeCharacters(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        const int state = c.category() == QChar::Letter_Uppercase ? int(Qt::ShiftModifier) : 0;
        const ushort upper = c.toUpper().unicode();
        const int key = upper < 256 ? upper : 0;
        postKey(target, QEvent::KeyPress, key, state, QString(c));
        postKey(target, QEvent::KeyRelease, key, state, QString(c));
    }
}

} // namespace

ReplayTypeTextEvent::ReplayTypeTextEvent(QWidget *widget, const QString &text)
    : QEvent(registeredType()), m_widget(widget), m_text(text)
{
}

QEvent::Type ReplayTypeTextEvent::registeredType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void AsyncCallHolder::finalize()
{
    if (!m_active)
        return;
    m_active = false;
    if (Hook *hook = Hook::instance())
        hook->finishAsyncVoidCall(m_result);
}

bool AsyncCallRelease::event(QEvent *event)
{
    if (event->type() == QEvent::Type(EventType) && m_holder) {
        m_holder->setResult(m_result);
        m_holder->finalize();
        m_holder = nullptr;
    }
    return QObject::event(event);
}

Result startReplayTypeText(QWidget *widget, const QString &text)
{
    if (text.isEmpty())
        return Result();
    if (text == QLatin1String("<>") || text == QLatin1String("<<>>"))
        return Result::error(QStringLiteral("Invalid special key sequence \"%1\"").arg(text));
    // Without the adapter nothing would take the request: type at once.
    Application *application = Application::self();
    if (!application)
        return replayTypeText(widget, text, false);
    if (Hook *hook = Hook::instance())
        hook->beginAsyncCall();
    QCoreApplication::postEvent(application, new ReplayTypeTextEvent(widget, text));
    return Result();
}

Result replayTypeText(QWidget *widget, const QString &text, bool asynchronous)
{
    AsyncCallHolder holder(asynchronous);
    if (!widget)
        return Result::error(QStringLiteral("Cannot type on null-widget"));
    QWidget *target = widget;
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->view() && combo->view()->hasFocus())
            target = combo->view();
    }
    const Result ready = checkModalBlocked(target, false);
    if (ready.isError())
        return ready;
    disableFileDialogCompleter(target);
    const Result active = activateToplevel(target);
    if (active.isError())
        return active;
    if (!target->hasFocus())
        target->setFocus();
    if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>')) && text.size() > 1)
        return typeSpecialKey(target, text, holder, asynchronous);
    typeCharacters(target, text);
    holder.setResult(true);
    return Result();
}

bool stringToKeyAndState(QString text, int *key, int *state)
{
    *key = 0;
    *state = 0;
    const bool noSwap = QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta);
    static const QHash<QString, int> modifierKeys = {{QStringLiteral("Shift"), Qt::Key_Shift},
                                                     {QStringLiteral("Control"), Qt::Key_Control},
                                                     {QStringLiteral("Ctrl"), Qt::Key_Control},
                                                     {QStringLiteral("Alt"), Qt::Key_Alt},
                                                     {QStringLiteral("Meta"), Qt::Key_Meta}};
    if (modifierKeys.contains(text)) {
        *key = modifierKeys.value(text);
        return true;
    }
    if (text == QLatin1String("Command") || text == QLatin1String("Cmd")) {
        *key = noSwap ? Qt::Key_Meta : Qt::Key_Control;
        return true;
    }
    bool keypad = false;
    for (const char *prefix : {"NumPad", "Keypad_"}) {
        if (text.startsWith(QLatin1String(prefix))) {
            text.remove(0, int(qstrlen(prefix)));
            keypad = true;
            break;
        }
    }
    const QString command = noSwap ? QStringLiteral("Meta") : QStringLiteral("Ctrl");
    text.replace(QLatin1String("Command"), command);
    text.replace(QLatin1String("Cmd"), command);
    text.replace(QLatin1String("Control"), QLatin1String("Ctrl"));
    const QKeySequence sequence(text, QKeySequence::NativeText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return false;
    const QKeyCombination combination = sequence[0];
    *key = combination.key();
    *state = int(combination.keyboardModifiers()
                 & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (keypad)
        *state |= Qt::KeypadModifier;
    return *key != 0;
}

int keyToAsciiCode(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return 0;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F12 ? 0 : key;
    }
}

void postSingleKeyModifier(QObject *receiver, bool press, Qt::Key key, Qt::KeyboardModifier modifier, int *state)
{
    if (press)
        *state |= modifier;
    else
        *state &= ~int(modifier);
    postKey(receiver, press ? QEvent::KeyPress : QEvent::KeyRelease, key, *state, QString());
}

void postKeyModifiers(QObject *receiver, bool press, int state)
{
    if (!state)
        return;
    int running = press ? 0 : state;
    static const std::pair<Qt::Key, Qt::KeyboardModifier> order[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                                                                     {Qt::Key_Control, Qt::ControlModifier},
                                                                     {Qt::Key_Alt, Qt::AltModifier},
                                                                     {Qt::Key_Meta, Qt::MetaModifier}};
    for (const auto &[key, modifier] : order) {
        if (state & modifier)
            postSingleKeyModifier(receiver, press, key, modifier, &running);
    }
}

} // namespace QtWrapper
} // namespace Wexel
