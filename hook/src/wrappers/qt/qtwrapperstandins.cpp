#include "qtwrapperstandins.h"

#include "class.h"
#include "eventhandler.h"
#include "hook.h"
#include "inspector.h"
#include "nativeeventfilter.h"
#include "qtwrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
QString eventName(const QEvent *event)
{
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return name ? QString::fromLatin1(name) : QString::number(int(event->type()));
}
}

QStringList &standInCalls()
{
    static QStringList calls;
    return calls;
}

// Off unless a test asks: the recorder sees every event of the process.
static bool s_keepStandInCalls = false;

bool keepsStandInCalls()
{
    return s_keepStandInCalls;
}

void setKeepsStandInCalls(bool keep)
{
    s_keepStandInCalls = keep;
}

WidgetRecorder::WidgetRecorder(FList<EventData> *queue, QObject *) : m_queue(queue) {}

void WidgetRecorder::reset() {}

bool WidgetRecorder::handleEvent(QObject *receiver, QEvent *event, NotifyFunction notify)
{
    if (keepsStandInCalls())
        standInCalls().append(QStringLiteral("recorder ") + eventName(event));
    const QPointer<QObject> guard(receiver);
    const bool result = notify(QCoreApplication::instance(), receiver, event);
    // While nothing records, delivered events reach the script handlers.
    if (guard && !Inspector::self()->isEventRecordingEnabled() && !Application::s_shuttingDown
        && !receiver->isWindowType() && !receiver->inherits("QGraphicsObject")
        && !receiver->inherits("QGraphicsScene"))
        triggerEventHandlers(receiver, event);
    return result;
}

} // namespace QtWrapper
} // namespace Wexel
