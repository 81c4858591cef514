#ifndef WEXEL_QTWRAPPER_REPLAYTYPETEXT_H
#define WEXEL_QTWRAPPER_REPLAYTYPETEXT_H

// Typing into widgets. The request is posted to the application, which
// types from its event loop; the runner's call stays open until the keys
// are queued. A text is plain characters or one special key written whole
// between "<" and ">" ("<Ctrl+C>", "<<F1>>" for a shortcut-override only).

#include "functioncallresult.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

// A posted typing request.
class ReplayTypeTextEvent : public QEvent
{
public:
    ReplayTypeTextEvent(QWidget *widget, const QString &text);
    static QEvent::Type registeredType();

    QWidget *widget() const { return m_widget.data(); }
    QString text() const { return m_text; }

private:
    QPointer<QWidget> m_widget;
    QString m_text;
};

// Ends the runner's pending call exactly once, with the result set last.
class AsyncCallHolder
{
public:
    explicit AsyncCallHolder(bool active) : m_active(active) {}
    ~AsyncCallHolder() { finalize(); }
    AsyncCallHolder(const AsyncCallHolder &) = delete;
    AsyncCallHolder &operator=(const AsyncCallHolder &) = delete;

    void setResult(bool result) { m_result = result; }
    void finalize();

private:
    bool m_active;
    bool m_result = false;
};

// Ends the pending call early when an event loop runs while a key is
// offered to the shortcuts (a shortcut that opens a modal dialog).
class AsyncCallRelease : public QObject
{
public:
    static constexpr int EventType = 1000;
    AsyncCallRelease(AsyncCallHolder *holder, bool result) : m_holder(holder), m_result(result) {}
    bool event(QEvent *event) override;

private:
    AsyncCallHolder *m_holder;
    bool m_result;
};

FunctionCallResult<void> startReplayTypeText(QWidget *widget, const QString &text);
FunctionCallResult<void> replayTypeText(QWidget *widget, const QString &text, bool asynchronous);
// One key name ("Ctrl+X", "NumPad5", "Shift") into key code and modifiers.
bool stringToKeyAndState(QString text, int *key, int *state);
int keyToAsciiCode(int key);
void postKeyModifiers(QObject *receiver, bool press, int state);
void postSingleKeyModifier(QObject *receiver, bool press, Qt::Key key, Qt::KeyboardModifier modifier, int *state);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAYTYPETEXT_H
