#ifndef WEXEL_QTWRAPPER_TOUCHRECORDER_H
#define WEXEL_QTWRAPPER_TOUCHRECORDER_H

#include "eventdata.h"
#include "flist.h"
#include "touchbuilder.h"

#include <QtCore/QPointer>
#include <QtCore/Qt>

class QEvent;
class QObject;
class QTouchEvent;

namespace Wexel {
namespace QtWrapper {

// Turns a touch sequence on a widget into one tapObject or gesture call in
// the TouchBegin's place, and keeps the mouse events Qt makes of a recorded
// touch out of the queue. Part of the widget recorder.
class TouchRecorder
{
public:
    // The queue stays the recorder's owner's.
    explicit TouchRecorder(FList<EventData> *queue);

    // True swallows the record. A touch that Qt turns into mouse events for
    // a widget that does not take touches sets *pressPending at the release,
    // so that the click is recorded.
    bool eatEvent(QEvent *event, QObject *object, const EventData &record, bool *pressPending);
    // After the delivery of a TouchBegin the widget did not accept: Qt
    // turns the touch into mouse events, which are recorded instead; the
    // TouchBegin's record leaves the queue.
    void touchBeginIgnored(const EventData &record);

private:
    enum TouchState { Reset, WaitingForBegin, Collecting, Recorded };
    // Where the mouse events Qt makes of a touch on a widget that takes no
    // touches have got to.
    enum SynthState { SynthIdle, SynthTouchSeen, SynthPressSeen, SynthEndSeen };

    bool processEvent(QEvent *event, QObject *object, const EventData &record);
    void recordTouchEvent(const EventData &record, const QTouchEvent *event);
    // The finished sequence's call, in place of the TouchBegin's record.
    void compressEvents();

    FList<EventData> *m_queue;
    TouchState m_touchState = Reset;
    EventData m_beginRecord;
    // Guarded: a new object at the address of a destroyed one continues
    // no sequence.
    QPointer<QObject> m_touchTarget;
    Qt::KeyboardModifiers m_touchModifiers;
    TouchBuilder::MultiTouchInfo m_touchInfo;
    SynthState m_synthState = SynthIdle;
    int m_wheelX = -1;
    int m_wheelY = -1;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TOUCHRECORDER_H
