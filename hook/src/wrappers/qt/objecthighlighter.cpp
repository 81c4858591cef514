#include "objecthighlighter.h"

#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "hook.h"
#include "inspector.h"
#include "log.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "widgethighlighter.h"

#include <QtCore/QEvent>
#include <QtCore/QLibraryInfo>
#include <QtCore/QVersionNumber>
#include <QtGui/QEventPoint>
#include <QtGui/QMouseEvent>
#include <QtGui/QTouchEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

using Result = FunctionCallResult<void>;

GeometryDelegate *geometryDelegateOf(const SharedPtr<Object> &object)
{
    return getDelegate<GeometryDelegate>(object->type());
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

void warnCannotHighlight(const QString &className, const QString &error)
{
    Log::warning("Cannot highlight object of type '%s': %s", utf8(className).constData(), utf8(error).constData());
}

// The real name as the tool tip shows it: without the properties that only
// relate it to other objects.
QString simplifiedHighlightedObjectName(const QString &realName)
{
    ObjectName name(realName);
    if (!name.isValid() || name.isEmpty())
        return realName;
    for (const char *key : {"aboveWidget", "buddy", "container", "leftWidget", "parentWidget", "window"})
        name.removeProperty(QLatin1String(key));
    return name.qualifiedName();
}

// The widget that stands for an inner one: a viewport's owner, a web view's
// render widget's parent.
QObject *mapToParentWidget(QObject *object)
{
    if (!object || !object->isWidgetType())
        return object;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->inherits("QViewportWidget") && widget->parentWidget())
        widget = widget->parentWidget();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget())) {
        if (area->viewport() == widget)
            widget = area;
    }
    if (isQtWebEngineFromQt64() && widget->parentWidget()
        && qstrcmp(widget->metaObject()->className(), "QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget") == 0)
        widget = widget->parentWidget();
    return widget;
}

bool isNullObject(const SharedPtr<Object> &object)
{
    return !object || object->isNull();
}

} // namespace

bool isQtWebEngineFromQt64()
{
    static const bool inner = [] {
        const QVersionNumber v = QLibraryInfo::version();
        return (v >= QVersionNumber(6, 2, 7) && v < QVersionNumber(6, 3, 0)) || v >= QVersionNumber(6, 4, 0);
    }();
    return inner;
}

bool ObjectHighlighter::supportsHighlight(SharedPtr<Object> object) const
{
    if (!object)
        return false;
    const Class *widgetClass = Inspector::self()->type(QStringLiteral("QWidget"));
    if (widgetClass && object->isA(widgetClass)) {
        const auto *widget = static_cast<const QWidget *>(object->data());
        return widget && widget->isVisible();
    }
    return true;
}

FunctionCallResult<void> ObjectHighlighter::highlightObject(SharedPtr<Object> object)
{
    if ((!object && !m_highlighted) || (object && m_highlighted && object->sameAs(m_highlighted)))
        return Result::success();
    m_highlighted = object;
    return updateHighlightedWidget(false);
}

FunctionCallResult<void> ObjectHighlighter::updateHighlightedWidget(bool withTooltip)
{
    static const QString NoGeometryError = QStringLiteral("Missing geometry information for type");
    static const QString InvalidGeometryError = QStringLiteral("Invalid object geometry (invisible or off-screen)");

    if (!m_displayHighlighter)
        return Result::success();
    WidgetHighlighter *frame = WidgetHighlighter::self();
    // An object that died since it was framed has no bounds to ask for.
    if (isNullObject(m_highlighted)) {
        if (frame)
            frame->hide();
        return Result::success();
    }
    const QString className = m_highlighted->className();
    GeometryDelegate *geometry = geometryDelegateOf(m_highlighted);
    if (!geometry) {
        warnCannotHighlight(className, NoGeometryError);
        return Result::error(NoGeometryError);
    }
    const Rect<> bounds = geometry->nativeGlobalBounds(m_highlighted);
    if (bounds.width < 0 || bounds.height < 0) {
        warnCannotHighlight(className, InvalidGeometryError);
        return Result::error(InvalidGeometryError);
    }
    if (!frame)
        return Result::success();
    if (!withTooltip) {
        frame->setToolTipMode(WidgetHighlighter::NoToolTip);
    } else {
        switch (m_tooltipStyle) {
        case NoTooltip:
            frame->setToolTipMode(WidgetHighlighter::NoToolTip);
            break;
        case TypeNameTooltip:
            Log::info("Highlighting Object of type \"%s\"", utf8(className).constData());
            frame->setToolTip(className);
            frame->setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
            frame->updateToolTip();
            break;
        case ObjectNameTooltip: {
            const QString name = m_highlighted->qualifiedName();
            Log::info("Highlighting Object: %s", utf8(name).constData());
            frame->setToolTip(QStringLiteral("%1 - %2").arg(simplifiedHighlightedObjectName(name), className));
            frame->setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
            frame->updateToolTip();
            break;
        }
        }
    }
    frame->setGeometry(Rect<1>(bounds.x, bounds.y, bounds.width, bounds.height));
    frame->show();
    return Result::success();
}

void ObjectHighlighter::updateHighlightedObject(QObject *receiver, const QPoint &globalPosition)
{
    SharedPtr<Object> object = wrapAndRegisterQObject(mapToParentWidget(receiver));
    if (!object)
        return;
    GeometryDelegate *geometry = geometryDelegateOf(object);
    if (!geometry)
        return;
    while (geometry) {
        const Point<> local = geometry->globalToRelative(object, globalPosition.x(), globalPosition.y());
        const SharedPtr<Object> child = geometry->childAt(object, local.x, local.y);
        if (!child)
            break;
        object = child;
        geometry = geometryDelegateOf(object);
    }
    // A filed wrapper turns null when its object dies while it is framed.
    if (QObject *found = unwrapQObject<QObject>(object))
        object = wrapAndRegisterQObject(found);
    if (m_highlighted && m_highlighted->sameAs(object))
        return;
    m_highlighted = object;
    updateHighlightedWidget(true);
}

void ObjectHighlighter::sendObjectPickedForHighlightedObject()
{
    if (isNullObject(m_highlighted)) {
        Log::warning("Tried to pick null/invalid object");
        return;
    }
    const QString name = m_highlighted->qualifiedName();
    Log::info("Picking Object: %s", utf8(name).constData());
    if (Hook *hook = Hook::instance())
        hook->objectPicked(name);
    m_highlighted = SharedPtr<Object>();
}

void ObjectHighlighter::processBlockedEvent(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        event->accept();
        // Mouse events made from a followed touch do not move the frame.
        if (m_touchPointId == INT_MIN)
            updateHighlightedObject(receiver, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_touchPointId == INT_MIN)
            sendObjectPickedForHighlightedObject();
        break;
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->pointCount() == 1) {
            const QEventPoint &point = touch->points().constFirst();
            m_touchPointId = point.id();
            updateHighlightedObject(receiver, point.globalPosition().toPoint());
        }
        break;
    }
    case QEvent::TouchEnd:
        m_touchPointId = INT_MIN;
        sendObjectPickedForHighlightedObject();
        break;
    case QEvent::TouchCancel:
        m_touchPointId = INT_MIN;
        break;
    default:
        break;
    }
}

} // namespace QtWrapper
} // namespace Wexel
