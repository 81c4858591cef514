#ifndef WEXEL_QTWRAPPER_QTEVENTS_H
#define WEXEL_QTWRAPPER_QTEVENTS_H

class QByteArray;
class QEvent;
class QObject;

namespace Wexel {
namespace QtWrapper {

// How an event the hook lets through is delivered: with the application
// object, the receiver and the event; true when it was consumed.
using NotifyFunction = bool (*)(void *application, QObject *receiver, QEvent *event);

// Direct user input: context menu, key, mouse, tablet, touch and wheel events.
bool isInputEvent(const QEvent *event);
// Input, or what follows it: enter, leave, focus, close, drag and drop.
bool isUserEvent(const QEvent *event);
// Whether object is a viewClassName or belongs to one as its viewport, a
// transparent child or a clipper; then *view is that view, else null.
bool isViewType(QObject *object, const char *viewClassName, QObject **view);
// The older name a view class is also looked for under; empty when none.
QByteArray viewTypeAlias(const QByteArray &viewClassName);
// Item texts may have been translated anew once a language change was seen.
void setLanguageChangeEventSeen(bool seen);
bool languageChangeEventSeen();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTEVENTS_H
