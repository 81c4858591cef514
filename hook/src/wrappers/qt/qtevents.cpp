#include "qtevents.h"

#include "qobjectfilter.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QHash>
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

QByteArray viewTypeAlias(const QByteArray &viewClassName)
{
    static const QHash<QByteArray, QByteArray> aliases = {
        { "QListView", "Q3ListView" }, { "QTable", "Q3Table" },           { "QListBox", "Q3ListBox" },
        { "QIconView", "Q3IconView" }, { "QScrollView", "Q3ScrollView" },
    };
    return aliases.value(viewClassName);
}

bool isViewType(QObject *object, const char *viewClassName, QObject **view)
{
    if (view)
        *view = nullptr;
    if (!object)
        return false;
    if (object->inherits(viewClassName)) {
        if (view)
            *view = object;
        return true;
    }
    QObject *parent = object->parent();
    auto *area = qobject_cast<QAbstractScrollArea *>(parent);
    const bool isViewport = area && area->viewport() == object;
    if (isViewport && (parent->inherits("QGraphicsView") || parent->inherits("QAbstractItemView")))
        return isViewType(parent, viewClassName, view);
    // A viewport set with setViewport() carries no name of its own.
    const bool viewportLike = isViewport || object->inherits("QAbstractScrollAreaWidget")
        || object->inherits("QAbstractScrollAreaViewport")
        || object->objectName() == QLatin1String("qt_scrollarea_viewport");
    if (parent && viewportLike)
        return isViewType(parent, viewClassName, view);
    const bool clipper = object->inherits("QClipperWidget");
    QObject *found = nullptr;
    if (parent && (clipper || isTransparentChildWidget(object)) && parent->inherits(viewClassName))
        found = parent;
    else if (clipper && parent && parent->parent() && parent->parent()->inherits(viewClassName))
        found = parent->parent();
    if (found) {
        if (view)
            *view = found;
        return true;
    }
    const QByteArray alias = viewTypeAlias(viewClassName);
    return !alias.isEmpty() && isViewType(object, alias.constData(), view);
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
