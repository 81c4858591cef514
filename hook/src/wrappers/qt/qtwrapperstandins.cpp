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
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
QString eventName(const QEvent *event)
{
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return name ? QString::fromLatin1(name) : QString::number(int(event->type()));
}

QString objectLabel(const QObject *object)
{
    return object ? object->objectName() : QStringLiteral("null");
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
    // While nothing records, delivered events reach the script handlers. This
    // runs for every event: the receiver is guarded only when a handler may
    // run, and its class is tested by meta-object, not by name.
    const QMetaObject *meta = receiver->metaObject();
    const bool handlers = Inspector::self()->mightHaveEventHandlers() && !receiver->isWindowType()
        && !meta->inherits(&QGraphicsObject::staticMetaObject) && !meta->inherits(&QGraphicsScene::staticMetaObject);
    const QPointer<QObject> guard(handlers ? receiver : nullptr);
    const bool result = notify(QCoreApplication::instance(), receiver, event);
    if (guard && !Inspector::self()->isEventRecordingEnabled() && !Application::s_shuttingDown)
        triggerEventHandlers(receiver, event);
    return result;
}

bool ObjectHighlighter::supportsHighlight(SharedPtr<Object> object) const
{
    if (!object)
        return false;
    const Class *widgetClass = Inspector::self()->type(QStringLiteral("QWidget"));
    if (widgetClass && object->isA(widgetClass) && object->data())
        return static_cast<QWidget *>(object->data())->isVisible();
    return true;
}

FunctionCallResult<void> ObjectHighlighter::highlightObject(SharedPtr<Object>)
{
    if (keepsStandInCalls())
        standInCalls().append(QStringLiteral("highlightObject"));
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> ObjectHighlighter::updateHighlightedWidget(bool)
{
    if (keepsStandInCalls())
        standInCalls().append(QStringLiteral("updateHighlightedWidget"));
    return FunctionCallResult<void>::success();
}

void ObjectHighlighter::resetHighlightedObject()
{
    if (keepsStandInCalls())
        standInCalls().append(QStringLiteral("resetHighlightedObject"));
}

void ObjectHighlighter::processBlockedEvent(QObject *receiver, QEvent *event)
{
    if (keepsStandInCalls())
        standInCalls().append(QStringLiteral("processBlockedEvent ") + eventName(event) + QLatin1Char(' ')
                          + objectLabel(receiver));
}

} // namespace QtWrapper
} // namespace Wexel
