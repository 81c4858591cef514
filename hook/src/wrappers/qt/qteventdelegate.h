#ifndef WEXEL_QTWRAPPER_QTEVENTDELEGATE_H
#define WEXEL_QTWRAPPER_QTEVENTDELEGATE_H

#include "sendeventdelegate.h"

#include <QtCore/QtGlobal>
#include <QtGui/QContextMenuEvent>

class QPoint;
class QWheelEvent;

namespace Wexel {
namespace QtWrapper {

// Delivers the runner's "sendEvent" of the Qt events scripts know by name:
// builds the event, or does what it stands for on the widget, after the
// widget's modal test.
class ApplicationEventDelegate : public SendEventDelegate
{
public:
    // The twenty event names and their parameters on the global class, in
    // index order; once.
    static void initQtEvents();

    bool sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments) override;

    // The type of the last event built and delivered, or -1: a drag enter
    // right after a press starts the widget's own drag.
    static int lastEventType;
};

} // namespace QtWrapper

class FContextMenuEvent
{
public:
    static QContextMenuEvent *construct(QContextMenuEvent::Reason reason, const QPoint &position,
                                        const QPoint &global, int state);
};

class FWheelEvent
{
public:
    // A vertical orientation (2) turns by (0, delta), any other by (delta, 0).
    static QWheelEvent *construct(const QPoint &position, const QPoint &global, int delta, int state,
                                  Qt::Orientation orientation);
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTEVENTDELEGATE_H
