#include "sendqevent.h"

#include "environment.h"
#include "log.h"
#include "qguiprivateheaders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>

#include <memory>

namespace Wexel {
namespace QtWrapper {

namespace {

// Qt clears the spontaneous flag of every posted event it delivers, so the
// event travels inside a carrier posted to a hook object of its own, which
// marks it and hands it to notify when its turn comes.
const QEvent::Type CarrierType = QEvent::Type(QEvent::registerEventType());

class SpontaneousCarrierEvent : public QEvent
{
public:
    SpontaneousCarrierEvent(QObject *receiver, QEvent *event)
        : QEvent(CarrierType), receiver(receiver), event(event) {}

    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

class SpontaneousDeliverer : public QObject
{
public:
    using QObject::QObject;

    bool event(QEvent *event) override
    {
        if (event->type() != CarrierType)
            return QObject::event(event);
        auto *carrier = static_cast<SpontaneousCarrierEvent *>(event);
        // A receiver gone meanwhile gets nothing.
        if (carrier->receiver)
            sendSpontaneousEvent(carrier->receiver, carrier->event.get());
        return true;
    }
};

// One per application, on its thread; a new application gets a new one.
QObject *deliverer()
{
    static QPointer<QObject> object;
    if (!object)
        object = new SpontaneousDeliverer(QCoreApplication::instance());
    return object;
}

bool sendsAtOnce()
{
    static const bool atOnce = [] {
        if (Environment::getVariable("WEXEL_EVENT_HACK") != "1")
            return false;
        Log::error("WEXEL_EVENT_HACK is set. Activating unsupported QEvent kludge mode to work around a bug in "
                   "Qt's event reordering code. Might have side effects.");
        return true;
    }();
    return atOnce;
}
}

quint64 inputEventTime(QObject *receiver)
{
    if (!QCoreApplication::instance())
        return 0;
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    quint64 stamp = 0;
    if (xcb) {
        QScreen *screen = receiver && receiver->isWindowType() ? static_cast<QWindow *>(receiver)->screen()
                                                               : QGuiApplication::primaryScreen();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (native && screen)
            stamp = quint64(quintptr(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), screen)));
    }
    return stamp ? stamp : quint64(QGuiPrivateHeaders::eventTimeElapsed());
}

void postInputEvent(QObject *receiver, QInputEvent *event)
{
    event->setTimestamp(inputEventTime(receiver));
    postSpontaneousEvent(receiver, event);
}

void sendInputEvent(QObject *receiver, QInputEvent *event)
{
    event->setTimestamp(inputEventTime(receiver));
    sendSpontaneousEvent(receiver, event);
}

void sendSpontaneousEvent(QObject *receiver, QEvent *event)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QCoreApplicationPrivate::setEventSpontaneous(event, true);
    application->notify(receiver, event);
}

void postSpontaneousEvent(QObject *receiver, QEvent *event)
{
    if (!QCoreApplication::instance()) {
        delete event;
        return;
    }
    if (sendsAtOnce()) {
        sendSpontaneousEvent(receiver, event);
        delete event;
        return;
    }
    QCoreApplication::postEvent(deliverer(), new SpontaneousCarrierEvent(receiver, event));
}

} // namespace QtWrapper
} // namespace Wexel
