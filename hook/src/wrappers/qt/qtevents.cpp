#include "qtevents.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>

namespace Wexel {
namespace QtWrapper {

namespace {
bool s_languageChangeEventSeen = false;
}

bool isInputEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool isUserEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return isInputEvent(event);
    }
}

bool isViewType(QObject *object, const char *viewClassName, QObject **view)
{
    if (!object || !object->isWidgetType())
        return false;
    QObject *parent = object->parent();
    if (!parent || !parent->inherits(viewClassName))
        return false;
    // Only the scroll areas' own viewport counts, not any other child.
    auto *area = qobject_cast<QAbstractScrollArea *>(parent);
    if (area && area->viewport() != object)
        return false;
    if (view)
        *view = parent;
    return true;
}

void setLanguageChangeEventSeen(bool seen)
{
    s_languageChangeEventSeen = seen;
}

bool languageChangeEventSeen()
{
    return s_languageChangeEventSeen;
}

} // namespace QtWrapper
} // namespace Wexel
