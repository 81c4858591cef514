#include "signalhandlerstandins.h"

#include "inspector.h"
#include "objectname.h"
#include "propertyvalue.h"
#include "qobjectwrapper.h"

#include <QtCore/QVariant>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

namespace Wexel {

namespace {
constexpr int ButtonMask = 0x1ffffff;
constexpr int ModifierMask = int(0xfe000000);
} // namespace

namespace QtWrapper {

namespace {

QString realName(QWidget *widget)
{
    const SharedPtr<Object> wrapper = wrapQObject(widget);
    return wrapper ? wrapper->qualifiedName() : QString();
}

} // namespace

bool qobjectMatchesName(QObject *object, const ObjectName &name)
{
    const PropertyMap &properties = name.properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("type"))
            continue;
        const QString value = key == QLatin1String("name")
            ? object->objectName()
            : object->property(key.toLatin1().constData()).toString();
        if (!it.value().matches(value))
            return false;
    }
    return true;
}

bool blockedByModal(QWidget *widget, bool allowHidden)
{
    QString reason;
    if (!widget->isVisible() && !allowHidden) {
        reason = QStringLiteral("Widget '%1' is hidden").arg(realName(widget));
    } else if (!widget->isEnabled()) {
        reason = QStringLiteral("Widget '%1' is disabled").arg(realName(widget));
    } else if (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal != widget->window() && !modal->isAncestorOf(widget)) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                reason = QStringLiteral("widget '%1' is blocked by a modal message box which says '%2'.")
                             .arg(realName(widget), box->text());
            else
                reason = QStringLiteral("widget '%1' is blocked by a modal dialog").arg(realName(widget));
        }
    }
    if (reason.isEmpty())
        return false;
    Inspector::self()->setError(reason);
    return true;
}

void closePopup(QWidget *widget, int x, int y)
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    const bool inside = widget->rect().contains(x, y);
    const bool ofPopup = widget == popup || popup->isAncestorOf(widget);
    if (!inside || !ofPopup)
        popup->close();
}

void setFocusForClick(QWidget *widget)
{
    QWidget *proxy = widget->focusProxy() ? widget->focusProxy() : widget;
    if (widget->focusPolicy() > Qt::TabFocus || proxy->focusPolicy() > Qt::TabFocus)
        widget->setFocus(Qt::MouseFocusReason);
}

QWidget *getEventWidget(QWidget *widget)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
        if (QWidget *viewport = area->viewport())
            return viewport;
    }
    return widget;
}

} // namespace QtWrapper

QMouseEvent *FMouseEvent::construct(QEvent::Type type, const QPoint &position, int button, int state)
{
    int buttons = state & ButtonMask;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        buttons &= ~button;
    const QPointF at(position);
    return new QMouseEvent(type, at, at, at, Qt::MouseButton(button), Qt::MouseButtons(buttons),
                           Qt::KeyboardModifiers(state & ModifierMask), QPointingDevice::primaryPointingDevice());
}

QKeyEvent *FKeyEvent::construct(QEvent::Type type, int key, int, int state, const QString &text, bool autorep,
                                ushort count)
{
    return new QKeyEvent(type, key, Qt::KeyboardModifiers(state & ModifierMask), text, autorep, count);
}

} // namespace Wexel
