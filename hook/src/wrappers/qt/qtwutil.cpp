/*
 * Answers questions about widgets for recording and replay: whether one can take input, what kind
 * it is, which object stands for it and which settings apply to its class. The look-ups work on
 * their arguments by walking up parents or base classes, and take class settings from the
 * Inspector. A few functions act instead: blockedByModal() leaves its error in the Inspector,
 * setFocusForClick() moves the focus, closePopup() closes a popup and disableFileDialogCompleter()
 * empties a completer.
 */
#include "qtwutil.h"

#include "inspector.h"
#include "qobjectfilter.h"
#include "qobjectwrapper.h"
#include "qtevents.h"
#include "qtwrapper.h"
#include "wrapperconfig.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDial>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>

// Qt's modality test; exported by QtWidgets but declared in no header.
extern bool qt_tryModalHelper(QWidget *widget, QWidget **rettop);

namespace Wexel {
namespace QtWrapper {

namespace {

// Empty when the widget has no wrapper object; the messages below then show empty quotes.
QString qualifiedNameOf(QWidget *widget)
{
    SharedPtr<Object> object = wrapQObject(widget);
    return object ? object->qualifiedName() : QString();
}

// Modality only: a widget in a scene passes when one of the scene's views does.
bool passesModality(QWidget *widget)
{
    if (qt_tryModalHelper(widget, nullptr))
        return true;
    // A widget embedded in a scene has its proxy on its window. Without one the helper's refusal
    // stands. The views are asked recursively, as a view may itself be embedded in another scene.
    QGraphicsProxyWidget *proxy = widget->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene())
        return false;
    const QList<QGraphicsView *> views = proxy->scene()->views();
    for (QGraphicsView *view : views) {
        if (passesModality(view))
            return true;
    }
    return false;
}

} // namespace

// The first failing test names the reason: hidden, then disabled, then modality. allowHidden
// waives only the first, so a hidden and disabled widget is then reported as disabled. Null counts
// as not blocked.
FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool allowHidden)
{
    if (!widget)
        return FunctionCallResult<void>::success();
    if (!widget->isVisible() && !allowHidden)
        return FunctionCallResult<void>::error(QStringLiteral("Widget '%1' is hidden").arg(qualifiedNameOf(widget)));
    if (!widget->isEnabled())
        return FunctionCallResult<void>::error(QStringLiteral("Widget '%1' is disabled").arg(qualifiedNameOf(widget)));
    if (passesModality(widget))
        return FunctionCallResult<void>::success();
    // A message box can say why it blocks, so its text goes into the error.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        return FunctionCallResult<void>::error(
            QStringLiteral("widget '%1' is blocked by a modal message box which says '%2'.")
                .arg(qualifiedNameOf(widget), box->text()));
    }
    return FunctionCallResult<void>::error(
        QStringLiteral("widget '%1' is blocked by a modal dialog").arg(qualifiedNameOf(widget)));
}

// Despite the name, also true for a hidden or disabled widget. A success leaves an earlier
// Inspector error in place.
bool blockedByModal(QWidget *widget, bool allowHidden)
{
    const FunctionCallResult<void> result = checkModalBlocked(widget, allowHidden);
    if (!result.isError())
        return false;
    Inspector::self()->setError(result.errorMessage());
    return true;
}

bool isQWidgetVisible(QWidget *widget)
{
    return widget && widget->isVisible();
}

// A scroll area gets its mouse events on the viewport, so events have to be aimed there.
QWidget *getEventWidget(QWidget *widget)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
        if (area->viewport())
            return area->viewport();
    }
    return widget;
}

bool isButton(QObject *object)
{
    return qobject_cast<QAbstractButton *>(object);
}

bool isComboBox(QObject *object)
{
    return qobject_cast<QComboBox *>(object);
}

bool isSpinWidget(QObject *object)
{
    return qobject_cast<QAbstractSpinBox *>(object);
}

// A tool button with a menu counts as simple only while its style sets a popup delay: 600 gives
// true, 0 gives false.
bool isSimpleButton(QObject *object)
{
    if (!isButton(object))
        return false;
    auto *tool = qobject_cast<QToolButton *>(object);
    if (tool && tool->menu())
        return tool->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, tool, nullptr) != 0;
    return true;
}

// Tests the three concrete classes, so another subclass of QAbstractSlider does not count. All
// three derive from it, which makes the cast in sliderWidgetValue() valid.
bool isSliderWidget(QObject *object)
{
    return qobject_cast<QScrollBar *>(object) || qobject_cast<QSlider *>(object) || qobject_cast<QDial *>(object);
}

// A slider whose range goes below zero can also return -1, so that value alone does not prove that
// the object is no slider.
int sliderWidgetValue(QObject *object)
{
    if (!isSliderWidget(object))
        return -1;
    return static_cast<QAbstractSlider *>(object)->value();
}

// Returns the enclosing combo box rather than a yes or no. Line edits are left out because the
// edit field of an editable combo box is its child too.
QObject *isComboList(QObject *object)
{
    if (!object || qobject_cast<QLineEdit *>(object))
        return nullptr;
    for (QObject *o = object->parent(); o; o = o->parent()) {
        if (qobject_cast<QComboBox *>(o))
            return o;
    }
    return nullptr;
}

// The search starts at the parent: the widget itself is not considered.
QWidget *parentInheriting(QWidget *widget, const char *className)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->inherits(className))
            return w;
    }
    return nullptr;
}

// Matching goes by name, so classes without a header here can be listed as well.
bool isAnyViewType(QObject *object)
{
    static const char *const views[] = { "QListView",  "QListBox",  "QIconView", "QAbstractItemView", "Q3ListView",
                                         "Q3ListBox",  "Q3IconView", "Q3Table",   "QGraphicsView",     "QTable" };
    for (const char *name : views) {
        QObject *view = nullptr;
        if (isViewType(object, name, &view))
            return true;
    }
    return false;
}

// Finds the object that stands for a dragged one under the asked class name. Graphics views and
// item views come first and also answer to QAbstractScrollArea; then come MDI children, then any
// other view type.
QObject *dragRealWidget(QObject *object, const char *className)
{
    if (!object)
        return nullptr;
    const QByteArray name(className);
    QObject *view = nullptr;
    if (isViewType(object, "QGraphicsView", &view) && qobject_cast<QGraphicsView *>(view)
        && (name == "QGraphicsView" || name == "QAbstractScrollArea"))
        return view;
    // Reset before each look-up so that no result of the previous one is taken over.
    view = nullptr;
    if (isViewType(object, "QAbstractItemView", &view) && view && view->inherits("QAbstractItemView")
        && (name == "QAbstractItemView" || name == "QAbstractScrollArea"))
        return view;
    QObject *parent = object->parent();
    // The parent of a QMdiSubWindow in an area is the viewport, so the area itself is one step
    // further up.
    if (parent && (object->inherits("QMdiSubWindow") || parent->inherits("QWorkspaceChild")) && parent->parent()
        && parent->parent()->inherits(className))
        return parent->parent();
    const QByteArray alias = viewTypeAlias(name);
    const QByteArray mapped = alias.isEmpty() ? name : alias;
    view = nullptr;
    if (isViewType(object, mapped.constData(), &view) && view && view->inherits(mapped.constData()))
        return view;
    return nullptr;
}

void setFocusForClick(QWidget *widget)
{
    if (!widget)
        return;
    // In Qt's values TabFocus is 1, ClickFocus 2, StrongFocus 11 and WheelFocus 15, so "greater
    // than TabFocus" means that a click gives focus.
    const bool takes = widget->focusPolicy() > Qt::TabFocus
        || (widget->focusProxy() && widget->focusProxy()->focusPolicy() > Qt::TabFocus);
    if (takes)
        widget->setFocus(Qt::MouseFocusReason);
}

// x and y are in the widget's own coordinates. The popup stays open only if the point lies inside
// the widget and the widget is the popup or sits in it. For a widget 100 wide, x = 120 closes it
// even from within.
void closePopup(QWidget *widget, int x, int y)
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    if (widget && widget->rect().contains(x, y)) {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w == popup)
                return;
        }
    }
    popup->close();
}

void disableFileDialogCompleter(QWidget *widget)
{
    const Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    // Only a configuration that says no prevents this; without an adapter or configuration the
    // completer is emptied.
    if (config && !config->disableFileDialogCompleter())
        return;
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (edit && edit->completer() && qobject_cast<QFileDialog *>(edit->window()))
        edit->completer()->setModel(nullptr);
}

QRect buttonRect(QAbstractButton *button)
{
    if (!button)
        return QRect();
    const bool check = button->inherits("QCheckBox");
    if (!check && !button->inherits("QRadioButton"))
        return button->rect();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect rect = button->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect,
                                                 &option, button);
    // Stretches the area to the left edge while the right edge stays: 4 to 80 becomes 0 to 80.
    if (button->layoutDirection() == Qt::LeftToRight)
        rect.setLeft(0);
    return rect;
}

QString widgetText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *toolBox = qobject_cast<QToolBox *>(widget))
        return toolBox->itemText(toolBox->currentIndex());
    return QString();
}

namespace {
// A window's position is in screen coordinates and has to be mapped into the parent to compare
// with its siblings; a child's geometry is already relative to the parent.
QRect rectInParent(QWidget *child, QWidget *parent)
{
    if (child->isWindow() && parent)
        return QRect(parent->mapFromGlobal(child->pos()), child->size());
    return child->geometry();
}
}

// Without a parent both outputs stay untouched, so callers must initialise them. Hidden siblings
// are not considered.
void leftAndAboveNeighbor(QObject *object, QWidget **left, QWidget **above)
{
    if (!object || !object->parent())
        return;
    QObject *parent = object->parent();
    QWidget *parentWidget = parent->isWidgetType() ? static_cast<QWidget *>(parent) : nullptr;
    NeighborHood<QWidget *> hood;
    for (QObject *child : parent->children()) {
        if (child == object || !child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        if (widget->isVisible())
            hood.addWidget(rectInParent(widget, parentWidget), widget);
    }
    const QRect own = object->isWidgetType() ? rectInParent(static_cast<QWidget *>(object), parentWidget) : QRect();
    hood.leftAndAboveNeighbor(own, left, above);
}

// Follows the focus from a graphics view into the widget embedded in its scene, and again if that
// is a view too. The receiver itself is returned when nothing embedded has the focus.
QObject *typingTarget(QObject *receiver)
{
    auto *view = qobject_cast<QGraphicsView *>(receiver);
    QGraphicsScene *scene = view ? view->scene() : nullptr;
    auto *proxy = scene ? qgraphicsitem_cast<QGraphicsProxyWidget *>(scene->focusItem()) : nullptr;
    QWidget *widget = proxy ? proxy->widget() : nullptr;
    if (!widget)
        return receiver;
    return typingTarget(widget->focusWidget() ? widget->focusWidget() : widget);
}

// The nearest class with a setting decides, -1 meaning none: 0 on the class and 1 on its base
// gives false.
bool allowKeyEventCompression(QObject *object)
{
    if (!object)
        return false;
    const Inspector *inspector = Inspector::self();
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const int allowed = inspector->isKeyEventCompressionAllowed(QString::fromLatin1(meta->className()));
        if (allowed != -1)
            return allowed == 1;
    }
    return false;
}

// Looks at the object's exact class only, unlike needMouseTracking(), which includes base classes.
// Null is allowed.
bool canRecordMouseDrag(QObject *object)
{
    return !object || Inspector::self()->hasRecordMouseDrag(QString::fromLatin1(object->metaObject()->className()));
}

bool needMouseTracking(QWidget *widget)
{
    if (!widget)
        return false;
    const Inspector *inspector = Inspector::self();
    for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass()) {
        if (inspector->hasMouseTracking(QString::fromLatin1(meta->className())))
            return true;
    }
    // These inner widgets take the answer of the view around them: the parent for a viewport, the
    // grandparent for a clipper.
    if (widget->inherits("QViewportWidget"))
        return needMouseTracking(widget->parentWidget());
    if (widget->inherits("QClipperWidget") && widget->parentWidget())
        return needMouseTracking(widget->parentWidget()->parentWidget());
    return false;
}

} // namespace QtWrapper
} // namespace Wexel
