#include "touchrecorder.h"

#include "inspector.h"
#include "touchsupport.h"

#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdlib>

namespace Wexel {
namespace QtWrapper {

namespace {
bool isTouch(int type)
{
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd
        || type == QEvent::TouchCancel;
}

// A finger is less precise than a mouse: never less than 24 pixels.
bool nearbyPoints(const TouchBuilder::Point &a, const TouchBuilder::Point &b)
{
    const int dragDistance = std::max(QApplication::startDragDistance(), 24);
    return std::abs(int(a.x - b.x)) + std::abs(int(a.y - b.y)) < dragDistance;
}

bool isSingleTapTouch(const TouchBuilder::MultiTouchInfo &info)
{
    const TouchBuilder::Point &first = info.samples.front().points.front();
    for (const TouchBuilder::Sample &sample : info.samples) {
        for (const TouchBuilder::Point &point : sample.points) {
            if (!nearbyPoints(point, first))
                return false;
        }
    }
    return true;
}
} // namespace

TouchRecorder::TouchRecorder(FList<EventData> *queue) : m_queue(queue) {}

bool TouchRecorder::eatEvent(QEvent *event, QObject *object, const EventData &record, bool *pressPending)
{
    if (!object->isWidgetType()) {
        m_touchState = Reset;
        m_synthState = SynthIdle;
        return false;
    }
    const int type = event->type();
    const bool accepts = static_cast<QWidget *>(object)->testAttribute(Qt::WA_AcceptTouchEvents);
    if (accepts) {
        m_synthState = SynthIdle;
    } else {
        // The mouse events Qt makes of a touch the widget cannot take.
        switch (m_synthState) {
        case SynthIdle:
            if (type == QEvent::TouchBegin)
                m_synthState = SynthTouchSeen;
            break;
        case SynthTouchSeen:
            m_synthState = type == QEvent::MouseButtonPress ? SynthPressSeen : SynthIdle;
            break;
        case SynthPressSeen:
            if (type == QEvent::TouchEnd)
                m_synthState = SynthEndSeen;
            break;
        default:
            if (type == QEvent::MouseButtonRelease)
                *pressPending = true;
            m_synthState = SynthIdle;
            break;
        }
        if (isTouch(type))
            return true;
    }
    return processEvent(event, object, record);
}

void TouchRecorder::touchBeginIgnored(const EventData &record)
{
    if (m_touchState != Collecting || !(record == m_beginRecord))
        return;
    m_touchState = Reset;
    if (!m_queue)
        return;
    const auto found = m_queue->findRev(record);
    if (found != m_queue->end())
        m_queue->remove(found);
}

bool TouchRecorder::processEvent(QEvent *event, QObject *object, const EventData &record)
{
    const int type = event->type();
    const bool ofTarget = m_touchTarget && object == m_touchTarget.data();
    switch (m_touchState) {
    case Reset:
        m_touchState = WaitingForBegin;
        m_touchTarget = nullptr;
        m_touchModifiers = Qt::NoModifier;
        m_touchInfo = TouchBuilder::MultiTouchInfo();
        m_wheelX = -1;
        m_wheelY = -1;
        return processEvent(event, object, record);
    case WaitingForBegin:
        if (type == QEvent::TouchBegin) {
            auto *touch = static_cast<QTouchEvent *>(event);
            m_beginRecord = record;
            m_touchTarget = object;
            recordTouchEvent(record, touch);
            m_touchModifiers = touch->modifiers();
            m_touchState = Collecting;
        }
        // The TouchBegin's record keeps the place of the call to come.
        return false;
    case Collecting:
        if (!ofTarget) {
            m_touchState = Reset;
            return false;
        }
        switch (type) {
        case QEvent::TouchUpdate:
            recordTouchEvent(record, static_cast<QTouchEvent *>(event));
            return true;
        case QEvent::TouchEnd:
            compressEvents();
            m_touchState = Recorded;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::Wheel:
            if (m_wheelX == -1 && m_wheelY == -1) {
                const QPointF at = static_cast<QWheelEvent *>(event)->position();
                m_wheelX = int(at.x());
                m_wheelY = int(at.y());
            }
            return true;
        default:
            m_touchState = Reset;
            return false;
        }
    default:
        break;
    }
    // A recorded sequence absorbs the mouse events made of it.
    m_touchState = Reset;
    switch (type) {
    case QEvent::TouchBegin:
        return processEvent(event, object, record);
    case QEvent::Wheel: {
        const QPointF at = static_cast<QWheelEvent *>(event)->position();
        if (!ofTarget || int(at.x()) != m_wheelX || int(at.y()) != m_wheelY)
            return false;
        m_touchState = Recorded;
        return true;
    }
    case QEvent::MouseButtonPress:
        if (!ofTarget)
            return false;
        m_touchState = Recorded;
        return true;
    case QEvent::MouseButtonRelease:
        return ofTarget;
    default:
        return false;
    }
}

void TouchRecorder::recordTouchEvent(const EventData &record, const QTouchEvent *event)
{
    int elapsed = m_beginRecord.timeStamp().msecsTo(record.timeStamp());
    // Across midnight the clock starts again.
    if (elapsed < 0)
        elapsed += 24 * 60 * 60 * 1000;
    TouchBuilder::Sample sample{quint32(elapsed)};
    for (const QEventPoint &point : event->points()) {
        const QSizeF diameters = point.ellipseDiameters();
        sample.points.emplace_back(point.id(), float(point.position().x()), float(point.position().y()),
                                   float(point.pressure()), float(std::max(diameters.width(), diameters.height())),
                                   TouchBuilder::Unset);
    }
    m_touchInfo.samples.push_back(std::move(sample));
}

void TouchRecorder::compressEvents()
{
    if (!m_queue || m_touchInfo.samples.empty() || m_touchInfo.samples.front().points.empty())
        return;
    const GlobalMethod *method = nullptr;
    ObjectList args;
    if (isSingleTapTouch(m_touchInfo)) {
        if (m_touchTarget && m_touchTarget->inherits("QAbstractButton")) {
            method = tapObjectMethod;
        } else {
            const TouchBuilder::Point &first = m_touchInfo.samples.front().points.front();
            method = tapObjectMethodWithXY;
            args.push_back(Inspector::self()->createPrimitive(int(first.x)));
            args.push_back(Inspector::self()->createPrimitive(int(first.y)));
            if (m_touchModifiers != Qt::NoModifier) {
                method = tapObjectMethodWithModifiers;
                args.push_back(Inspector::self()->createPrimitive(int(m_touchModifiers)));
            }
        }
    } else {
        method = gestureMethod;
        args.push_back(Inspector::self()->createPrimitive(m_touchInfo.toXml("  ", 1).constData()));
    }
    if (!method)
        return;
    EventData call(method, m_beginRecord.objectId(), args);
    call.setExtraData(m_beginRecord.extraData());
    call.setTimeStamp(m_beginRecord.timeStamp());
    // In the TouchBegin's place; the runner hears of it with the queue.
    const auto found = m_queue->findRev(m_beginRecord);
    if (found != m_queue->end())
        *found = call;
}

} // namespace QtWrapper
} // namespace Wexel
