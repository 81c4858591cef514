#ifndef WEXEL_FMOUSEEVENT_H
#define WEXEL_FMOUSEEVENT_H

#include <QtCore/QEvent>
#include <QtCore/QPoint>

class QMouseEvent;

// The mouse events the hook posts, from one integer state: the held
// buttons in its low 25 bits, the keyboard modifiers in the 7 above.
class FMouseEvent
{
public:
    // A new event, the caller's until posted.
    static QMouseEvent *construct(QEvent::Type type, const QPoint &local, const QPoint &global, int button,
                                  int state);
    // The buttons held once the event happened.
    static int mouseButtonsFor(QEvent::Type type, int button, int state);
};

#endif // WEXEL_FMOUSEEVENT_H
