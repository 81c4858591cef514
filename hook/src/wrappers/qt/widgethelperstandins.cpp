/*
 * Decides whether a widget can take replayed input and prepares it for a click. The modal check
 * yields an error result, which blockedByModal turns into the script error. The other helpers pick
 * the widget that receives events, move focus, close a popup that is in the way and compute a
 * button's clickable area.
 */
#include "widgethelperstandins.h"

#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "wrapperconfig.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionButton>

namespace Wexel {
namespace QtWrapper {

namespace {
QString qualifiedNameOf(QWidget *widget)
{
    const SharedPtr<Object> object = wrapQObject(widget);
    // Error messages need some name, so a widget that can't be wrapped is named by its class.
    return object ? object->qualifiedName() : QString::fromLatin1(widget->metaObject()->className());
}

bool windowBlocked(QWidget *widget)
{
    // Blocking is a property of the native window, so the check goes through the top-level widget;
    // without a window handle nothing counts as blocked.
    QWindow *window = widget->window()->windowHandle();
    return window && QGuiApplicationPrivate::instance() && QGuiApplicationPrivate::instance()->isWindowBlocked(window);
}
}

FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool hiddenAllowed)
{
    // The tests run from hidden to disabled to blocked, and the first that fails supplies the
    // message.
    if (!widget->isVisible() && !hiddenAllowed)
        return FunctionCallResult<void>::error(QStringLiteral("Widget '%1' is hidden").arg(qualifiedNameOf(widget)));
    if (!widget->isEnabled())
        return FunctionCallResult<void>::error(QStringLiteral("Widget '%1' is disabled").arg(qualifiedNameOf(widget)));
    if (!windowBlocked(widget))
        return FunctionCallResult<void>();
    // A message box's text goes into the error, so the script's log shows what interrupted it.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return FunctionCallResult<void>::error(
            QStringLiteral("widget '%1' is blocked by a modal message box which says '%2'.")
                .arg(qualifiedNameOf(widget), box->text()));
    return FunctionCallResult<void>::error(
        QStringLiteral("widget '%1' is blocked by a modal dialog").arg(qualifiedNameOf(widget)));
}

bool blockedByModal(QWidget *widget, bool hiddenAllowed)
{
    const FunctionCallResult<void> check = checkModalBlocked(widget, hiddenAllowed);
    if (!check.isError())
        return false;
    Inspector::self()->setError(check.errorMessage());
    return true;
}

QWidget *getEventWidget(QWidget *widget)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    return area && area->viewport() ? area->viewport() : widget;
}

void setFocusForClick(QWidget *widget)
{
    // Policies above TabFocus include focus by click: ClickFocus, StrongFocus and WheelFocus.
    // NoFocus and TabFocus leave the focus where it is.
    const auto accepts = [](QWidget *w) { return w && w->focusPolicy() > Qt::TabFocus; };
    if (accepts(widget) || accepts(widget->focusProxy()))
        widget->setFocus(Qt::MouseFocusReason);
}

void closePopup(QWidget *widget, int x, int y)
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    // x and y are in the widget's own coordinates. A click in the popup or one of its descendants
    // must leave it open, or its target would vanish.
    const bool inside = widget->rect().contains(x, y) && (widget == popup || popup->isAncestorOf(widget));
    if (!inside)
        popup->close();
}

void disableFileDialogCompleter(QWidget *widget)
{
    const Application *application = Application::self();
    // The completer is disabled by default: just a present configuration that says otherwise keeps
    // it.
    if (application && application->wrapperConfig() && !application->wrapperConfig()->disableFileDialogCompleter())
        return;
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (edit && edit->completer() && qobject_cast<QFileDialog *>(edit->window()))
        edit->completer()->setModel(nullptr);
}

QRect buttonRect(QAbstractButton *button)
{
    const bool check = button->inherits("QCheckBox");
    if (!check && !button->inherits("QRadioButton"))
        return button->rect();
    // The style computes the click area from text, icon and layout, so the option must carry the
    // button's own.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect area = button->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect,
                                                 &option, button);
    // Only the left edge moves: an area from 4 to 90 becomes 0 to 90.
    if (button->layoutDirection() == Qt::LeftToRight)
        area.setLeft(0);
    return area;
}

} // namespace QtWrapper
} // namespace Wexel
