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
