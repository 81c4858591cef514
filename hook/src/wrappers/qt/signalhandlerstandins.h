#ifndef WEXEL_QTWRAPPER_SIGNALHANDLERSTANDINS_H
#define WEXEL_QTWRAPPER_SIGNALHANDLERSTANDINS_H

// Stand-ins for helpers that other parts of the Qt layer own and that the
// signal handlers and the script events need before those land: the
// multi-property match of the QObject tree, the modal and popup checks and
// focus of widget input, and the mouse and key event factories. Each keeps
// only what its callers here need; replace each by the real one, then drop
// it here.

#include <QtCore/QEvent>
#include <QtCore/QString>

class QKeyEvent;
class QMouseEvent;
class QObject;
class QPoint;
class QWidget;

namespace Wexel {

class ObjectName;

namespace QtWrapper {

// Every property of the name but the type holds for the object: "name" is
// its object name, any other its Qt property of that name as text.
bool qobjectMatchesName(QObject *object, const ObjectName &name);

// Sets the reason on the inspector and answers true when the widget may not
// take input: hidden (unless allowHidden), disabled, or under a modal window.
bool blockedByModal(QWidget *widget, bool allowHidden);
// Closes an open popup that neither is nor holds the widget, or whose
// widget does not hold the point (x, y).
void closePopup(QWidget *widget, int x, int y);
// Gives the widget focus when it, or its proxy, takes focus by click.
void setFocusForClick(QWidget *widget);
// A scroll area's viewport, else the widget.
QWidget *getEventWidget(QWidget *widget);

} // namespace QtWrapper

// New events the caller owns; a state packs buttons in its low 25 bits and
// modifiers in bits 25 to 31.
class FMouseEvent
{
public:
    static QMouseEvent *construct(QEvent::Type type, const QPoint &position, int button, int state);
};

class FKeyEvent
{
public:
    static QKeyEvent *construct(QEvent::Type type, int key, int ascii, int state, const QString &text, bool autorep,
                                ushort count);
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SIGNALHANDLERSTANDINS_H
