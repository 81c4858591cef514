#ifndef WEXEL_QTWRAPPER_FINPUTEVENTS_H
#define WEXEL_QTWRAPPER_FINPUTEVENTS_H

// The input events replay builds from a single state int: the mouse
// buttons in its low bits (0x1ffffff), Qt's keyboard modifiers above them.
// Each construct returns a new event the caller owns until it is posted.

#include <QtCore/QEvent>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QContextMenuEvent>

class QKeyEvent;
class QMouseEvent;

namespace FInputState {
constexpr int ButtonMask = 0x1ffffff;
constexpr int ModifierMask = int(0xfe000000u);
}

class FMouseEvent
{
public:
    // The state holds the buttons before the event: a press adds its
    // button, a release takes it off.
    static QMouseEvent *construct(QEvent::Type type, const QPoint &pos, const QPoint &globalPos, int button, int state);
    // The global position is the local one.
    static QMouseEvent *construct(QEvent::Type type, const QPoint &pos, int button, int state);
};

class FContextMenuEvent
{
public:
    // At the pointer's current global position, with the state's modifiers.
    static QContextMenuEvent *construct(QContextMenuEvent::Reason reason, const QPoint &pos, int state);
};

class FKeyEvent
{
public:
    // The ascii code has no place in a Qt key event; the modifiers are
    // masked to the keyboard ones.
    static QKeyEvent *construct(QEvent::Type type, int key, int ascii, int state, const QString &text,
                                bool autorepeat, int count);
};

#endif // WEXEL_QTWRAPPER_FINPUTEVENTS_H
