// Script classes of the widgets the hook drives, the tree item, the size
// policy and the widget scopes of flag enums.

#include "bindingthunks.h"
#include "inspector.h"
#include "wexelclass_qlist.h"
#include "wexelqtwrapper.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGraphicsView>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSizePolicy>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWidget>
#include <QWizard>

namespace Wexel {

using namespace Binding;

namespace {

// QWidget

QPoint widgetMapToGlobal(QWidget *w, const QPoint &p) { return w->mapToGlobal(p); }
QPoint widgetMapFromGlobal(QWidget *w, const QPoint &p) { return w->mapFromGlobal(p); }
QWidget *widgetChildAt(QWidget *w, int x, int y) { return w->childAt(x, y); }
void widgetSetFocus(QWidget *w) { w->setFocus(); }
void widgetResize(QWidget *w, int width, int height) { w->resize(width, height); }
void widgetMove(QWidget *w, int x, int y) { w->move(x, y); }
QPixmap widgetGrab(QWidget *w) { return w->grab(); }
bool widgetClose(QWidget *w) { return w->close(); }
int widgetWindowState(QWidget *w) { return w->windowState().toInt(); }

const MethodRow widgetMethods[] = {
    WEXEL_METHOD(QWidget, isVisible),
    WEXEL_METHOD(QWidget, setVisible),
    WEXEL_METHOD(QWidget, show),
    WEXEL_METHOD(QWidget, hide),
    WEXEL_METHOD(QWidget, isEnabled),
    WEXEL_METHOD(QWidget, setEnabled),
    WEXEL_METHOD(QWidget, isWindow),
    WEXEL_METHOD(QWidget, window),
    WEXEL_METHOD(QWidget, parentWidget),
    WEXEL_METHOD(QWidget, geometry),
    WEXEL_METHOD(QWidget, frameGeometry),
    WEXEL_METHOD(QWidget, rect),
    WEXEL_METHOD(QWidget, pos),
    WEXEL_METHOD(QWidget, size),
    WEXEL_METHOD(QWidget, x),
    WEXEL_METHOD(QWidget, y),
    WEXEL_METHOD(QWidget, width),
    WEXEL_METHOD(QWidget, height),
    WEXEL_ADAPTER(QWidget, resize, &widgetResize),
    WEXEL_ADAPTER(QWidget, move, &widgetMove),
    WEXEL_ADAPTER(QWidget, mapToGlobal, &widgetMapToGlobal),
    WEXEL_ADAPTER(QWidget, mapFromGlobal, &widgetMapFromGlobal),
    WEXEL_ADAPTER(QWidget, childAt, &widgetChildAt),
    WEXEL_METHOD(QWidget, windowTitle),
    WEXEL_METHOD(QWidget, setWindowTitle),
    WEXEL_METHOD(QWidget, toolTip),
    WEXEL_METHOD(QWidget, setToolTip),
    WEXEL_METHOD(QWidget, hasFocus),
    WEXEL_ADAPTER(QWidget, setFocus, &widgetSetFocus),
    WEXEL_METHOD(QWidget, focusWidget),
    WEXEL_METHOD(QWidget, isActiveWindow),
    WEXEL_METHOD(QWidget, activateWindow),
    WEXEL_METHOD(QWidget, raise),
    WEXEL_METHOD(QWidget, lower),
    WEXEL_ADAPTER(QWidget, close, &widgetClose),
    WEXEL_ADAPTER(QWidget, windowState, &widgetWindowState),
    WEXEL_METHOD(QWidget, isMinimized),
    WEXEL_METHOD(QWidget, isMaximized),
    WEXEL_METHOD(QWidget, isFullScreen),
    WEXEL_METHOD(QWidget, showMinimized),
    WEXEL_METHOD(QWidget, showMaximized),
    WEXEL_METHOD(QWidget, showNormal),
    WEXEL_METHOD(QWidget, underMouse),
    WEXEL_METHOD(QWidget, contentsMargins),
    WEXEL_METHOD(QWidget, font),
    WEXEL_METHOD(QWidget, palette),
    WEXEL_METHOD(QWidget, actions),
    WEXEL_ADAPTER(QWidget, grab, &widgetGrab),
};
const Enum::Item renderFlagItems[] = {
    {"DrawWindowBackground", QWidget::DrawWindowBackground},
    {"DrawChildren", QWidget::DrawChildren},
    {"IgnoreMask", QWidget::IgnoreMask},
    {nullptr, 0},
};
const EnumRow widgetEnums[] = {{"RenderFlag", nullptr, renderFlagItems, false}};
WEXEL_BINDING_CLASS(QWidget, qobjectTables<QWidget>(WEXEL_ROWS(widgetMethods), WEXEL_ROWS(widgetEnums)))

const PropertyRow widgetProperties[] = {
    {"bool", "enabled", "isEnabled", "setEnabled"},
    {"bool", "visible", "isVisible", "setVisible"},
    {"QString", "windowTitle", "windowTitle", "setWindowTitle"},
    {"QString", "toolTip", "toolTip", "setToolTip"},
    {"QRect", "geometry", "geometry", nullptr},
    {"QPoint", "pos", "pos", nullptr},
    {"QSize", "size", "size", nullptr},
    {"int", "x", "x", nullptr},
    {"int", "y", "y", nullptr},
    {"int", "width", "width", nullptr},
    {"int", "height", "height", nullptr},
    {"bool", "focus", "hasFocus", nullptr},
    {"bool", "isActiveWindow", "isActiveWindow", nullptr},
};

class WexelPropertyDelegate_QWidget : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QWidget() : BindingPropertyDelegate("QWidget", WEXEL_ROWS(widgetProperties)) {}
};

// QAbstractScrollArea and the item views

// Qt keeps the margins getter protected; naming it through a subclass gives
// a member pointer that works on any scroll area.
struct ScrollAreaMargins : QAbstractScrollArea
{
    static QMargins of(QAbstractScrollArea *area) { return (area->*(&ScrollAreaMargins::viewportMargins))(); }
};

const MethodRow scrollAreaMethods[] = {
    WEXEL_METHOD(QAbstractScrollArea, viewport),
    WEXEL_ADAPTER(QAbstractScrollArea, viewportMargins, &ScrollAreaMargins::of),
};
WEXEL_BINDING_CLASS(QAbstractScrollArea, qobjectTables<QAbstractScrollArea>(WEXEL_ROWS(scrollAreaMethods)))

const PropertyRow scrollAreaProperties[] = {{"QWidget", "viewport", "viewport", nullptr}};
class WexelPropertyDelegate_QAbstractScrollArea : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QAbstractScrollArea()
        : BindingPropertyDelegate("QAbstractScrollArea", WEXEL_ROWS(scrollAreaProperties))
    {
    }
};

void itemViewScrollTo(QAbstractItemView *v, const QModelIndex &index) { v->scrollTo(index); }
const MethodRow itemViewMethods[] = {
    WEXEL_METHOD(QAbstractItemView, currentIndex),
    WEXEL_METHOD(QAbstractItemView, setCurrentIndex),
    WEXEL_METHOD(QAbstractItemView, rootIndex),
    WEXEL_METHOD(QAbstractItemView, editTriggers),
    WEXEL_METHOD(QAbstractItemView, visualRect),
    WEXEL_METHOD(QAbstractItemView, indexAt),
    WEXEL_ADAPTER(QAbstractItemView, scrollTo, &itemViewScrollTo),
};
const EnumRow itemViewEnums[] = {{"EditTrigger", nullptr, nullptr, false}};
WEXEL_BINDING_CLASS(QAbstractItemView,
                    qobjectTables<QAbstractItemView>(WEXEL_ROWS(itemViewMethods), WEXEL_ROWS(itemViewEnums)))

int headerLogicalIndexAt(QHeaderView *h, int position) { return h->logicalIndexAt(position); }
const MethodRow headerMethods[] = {
    WEXEL_METHOD(QHeaderView, orientation),
    WEXEL_METHOD(QHeaderView, count),
    WEXEL_METHOD(QHeaderView, length),
    WEXEL_METHOD(QHeaderView, offset),
    WEXEL_METHOD(QHeaderView, sectionSize),
    WEXEL_METHOD(QHeaderView, sectionPosition),
    WEXEL_METHOD(QHeaderView, sectionViewportPosition),
    WEXEL_ADAPTER(QHeaderView, logicalIndexAt, &headerLogicalIndexAt),
    WEXEL_METHOD(QHeaderView, logicalIndex),
    WEXEL_METHOD(QHeaderView, visualIndex),
    WEXEL_METHOD(QHeaderView, isSectionHidden),
};
WEXEL_BINDING_CLASS(QHeaderView, qobjectTables<QHeaderView>(WEXEL_ROWS(headerMethods)))

const PropertyRow headerProperties[] = {
    {"int", "count", "count", nullptr},
    {"int", "length", "length", nullptr},
    {"int", "offset", "offset", nullptr},
};
class WexelPropertyDelegate_QHeaderView : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QHeaderView() : BindingPropertyDelegate("QHeaderView", WEXEL_ROWS(headerProperties)) {}
};

// Buttons and line edits

const MethodRow toolButtonMethods[] = {
    WEXEL_METHOD(QToolButton, autoRaise),
    WEXEL_METHOD(QToolButton, defaultAction),
    WEXEL_METHOD(QToolButton, menu),
    WEXEL_METHOD(QToolButton, popupMode),
    WEXEL_METHOD(QToolButton, showMenu),
    WEXEL_METHOD(QToolButton, text),
    WEXEL_METHOD(QToolButton, isCheckable),
    WEXEL_METHOD(QToolButton, isChecked),
    WEXEL_METHOD(QToolButton, isDown),
    WEXEL_METHOD(QToolButton, click),
};
const EnumRow toolButtonEnums[] = {{"ToolButtonPopupMode", nullptr, nullptr, false}};
WEXEL_BINDING_CLASS(QToolButton,
                    qobjectTables<QToolButton>(WEXEL_ROWS(toolButtonMethods), WEXEL_ROWS(toolButtonEnums)))

const PropertyRow toolButtonProperties[] = {
    {"QString", "text", "text", nullptr},
    {"bool", "checked", "isChecked", nullptr},
    {"int", "popupMode", "popupMode", nullptr},
};
class WexelPropertyDelegate_QToolButton : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QToolButton() : BindingPropertyDelegate("QToolButton", WEXEL_ROWS(toolButtonProperties)) {}
};

const MethodRow lineEditMethods[] = {
    WEXEL_METHOD(QLineEdit, text),
    WEXEL_METHOD(QLineEdit, setText),
    WEXEL_METHOD(QLineEdit, displayText),
    WEXEL_METHOD(QLineEdit, placeholderText),
    WEXEL_METHOD(QLineEdit, textMargins),
    WEXEL_METHOD(QLineEdit, isReadOnly),
    WEXEL_METHOD(QLineEdit, setReadOnly),
    WEXEL_METHOD(QLineEdit, echoMode),
    WEXEL_METHOD(QLineEdit, cursorPosition),
    WEXEL_METHOD(QLineEdit, setCursorPosition),
    WEXEL_METHOD(QLineEdit, hasAcceptableInput),
    WEXEL_METHOD(QLineEdit, selectAll),
    WEXEL_METHOD(QLineEdit, clear),
};
const EnumRow lineEditEnums[] = {{"EchoMode", nullptr, nullptr, false}};
WEXEL_BINDING_CLASS(QLineEdit, qobjectTables<QLineEdit>(WEXEL_ROWS(lineEditMethods), WEXEL_ROWS(lineEditEnums)))

const PropertyRow lineEditProperties[] = {
    {"QString", "text", "text", "setText"},
    {"QString", "displayText", "displayText", nullptr},
    {"QString", "placeholderText", "placeholderText", nullptr},
    {"bool", "readOnly", "isReadOnly", "setReadOnly"},
    {"int", "cursorPosition", "cursorPosition", "setCursorPosition"},
};
class WexelPropertyDelegate_QLineEdit : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QLineEdit() : BindingPropertyDelegate("QLineEdit", WEXEL_ROWS(lineEditProperties)) {}
};

// QMenu

void menuPopup(QMenu *m, const QPoint &p) { m->popup(p); }
QAction *menuActionAt(QMenu *m, const QPoint &p) { return m->actionAt(p); }
const MethodRow menuMethods[] = {
    WEXEL_METHOD(QMenu, title),
    WEXEL_METHOD(QMenu, isEmpty),
    WEXEL_METHOD(QMenu, menuAction),
    WEXEL_METHOD(QMenu, activeAction),
    WEXEL_METHOD(QMenu, setActiveAction),
    WEXEL_ADAPTER(QMenu, actionAt, &menuActionAt),
    WEXEL_METHOD(QMenu, actionGeometry),
    WEXEL_ADAPTER(QMenu, popup, &menuPopup),
};
WEXEL_BINDING_CLASS(QMenu, qobjectTables<QMenu>(WEXEL_ROWS(menuMethods)))

// Menus are named by their title.
const PropertyRow menuProperties[] = {{"QString", "title", "title", nullptr}};
class WexelPropertyDelegate_QMenu : public BindingPropertyDelegate
{
public:
    WexelPropertyDelegate_QMenu() : BindingPropertyDelegate("QMenu", WEXEL_ROWS(menuProperties)) {}
};

// QSizePolicy

const ConstructorRow sizePolicyConstructors[] = {
    constructor<QSizePolicy>(), constructor<QSizePolicy, QSizePolicy::Policy, QSizePolicy::Policy>()};
const MethodRow sizePolicyMethods[] = {
    WEXEL_METHOD(QSizePolicy, horizontalPolicy),
    WEXEL_METHOD(QSizePolicy, verticalPolicy),
    WEXEL_METHOD(QSizePolicy, setHorizontalPolicy),
    WEXEL_METHOD(QSizePolicy, setVerticalPolicy),
    WEXEL_METHOD(QSizePolicy, controlType),
    WEXEL_METHOD(QSizePolicy, setControlType),
};
const EnumRow sizePolicyEnums[] = {{"Policy", &QSizePolicy::staticMetaObject, nullptr, false},
                                   {"ControlType", &QSizePolicy::staticMetaObject, nullptr, false}};
WEXEL_BINDING_CLASS(QSizePolicy, valueTables<QSizePolicy>(WEXEL_ROWS(sizePolicyConstructors),
                                                          WEXEL_ROWS(sizePolicyMethods),
                                                          WEXEL_ROWS(sizePolicyEnums)))

// QTreeWidgetItem: items belong to their tree; scripts only point at them.

const MethodRow treeItemMethods[] = {
    WEXEL_METHOD(QTreeWidgetItem, text),
    WEXEL_METHOD(QTreeWidgetItem, setText),
    WEXEL_METHOD(QTreeWidgetItem, columnCount),
    WEXEL_METHOD(QTreeWidgetItem, childCount),
    WEXEL_METHOD(QTreeWidgetItem, child),
    WEXEL_METHOD(QTreeWidgetItem, parent),
    WEXEL_METHOD(QTreeWidgetItem, isExpanded),
    WEXEL_METHOD(QTreeWidgetItem, setExpanded),
    WEXEL_METHOD(QTreeWidgetItem, isSelected),
    WEXEL_METHOD(QTreeWidgetItem, setSelected),
    WEXEL_METHOD(QTreeWidgetItem, isHidden),
    WEXEL_METHOD(QTreeWidgetItem, checkState),
    WEXEL_METHOD(QTreeWidgetItem, setCheckState),
    WEXEL_METHOD(QTreeWidgetItem, toolTip),
};
WEXEL_BINDING_CLASS(QTreeWidgetItem, valueTables<QTreeWidgetItem>(WEXEL_NO_ROWS, WEXEL_ROWS(treeItemMethods)))

// The scopes of the widgets' flag enums, with a few members of each.

const EnumRow colorDialogEnums[] = {{"ColorDialogOption", nullptr, nullptr, false}};
const MethodRow colorDialogMethods[] = {WEXEL_METHOD(QColorDialog, currentColor),
                                        WEXEL_METHOD(QColorDialog, options)};
WEXEL_BINDING_CLASS(QColorDialog,
                    qobjectTables<QColorDialog>(WEXEL_ROWS(colorDialogMethods), WEXEL_ROWS(colorDialogEnums)))

const EnumRow dateTimeEditEnums[] = {{"Section", nullptr, nullptr, false}};
const MethodRow dateTimeEditMethods[] = {WEXEL_METHOD(QDateTimeEdit, dateTime),
                                         WEXEL_METHOD(QDateTimeEdit, currentSection),
                                         WEXEL_METHOD(QDateTimeEdit, displayedSections)};
WEXEL_BINDING_CLASS(QDateTimeEdit,
                    qobjectTables<QDateTimeEdit>(WEXEL_ROWS(dateTimeEditMethods), WEXEL_ROWS(dateTimeEditEnums)))

const EnumRow buttonBoxEnums[] = {{"StandardButton", nullptr, nullptr, false}};
const MethodRow buttonBoxMethods[] = {WEXEL_METHOD(QDialogButtonBox, standardButtons),
                                      WEXEL_METHOD(QDialogButtonBox, orientation)};
WEXEL_BINDING_CLASS(QDialogButtonBox,
                    qobjectTables<QDialogButtonBox>(WEXEL_ROWS(buttonBoxMethods), WEXEL_ROWS(buttonBoxEnums)))

const EnumRow dockWidgetEnums[] = {{"DockWidgetFeature", nullptr, nullptr, false}};
const MethodRow dockWidgetMethods[] = {WEXEL_METHOD(QDockWidget, features), WEXEL_METHOD(QDockWidget, isFloating),
                                       WEXEL_METHOD(QDockWidget, setFloating)};
WEXEL_BINDING_CLASS(QDockWidget,
                    qobjectTables<QDockWidget>(WEXEL_ROWS(dockWidgetMethods), WEXEL_ROWS(dockWidgetEnums)))

const EnumRow fileDialogEnums[] = {{"Option", nullptr, nullptr, false}};
const MethodRow fileDialogMethods[] = {WEXEL_METHOD(QFileDialog, options), WEXEL_METHOD(QFileDialog, selectedFiles),
                                       WEXEL_METHOD(QFileDialog, selectFile)};
WEXEL_BINDING_CLASS(QFileDialog,
                    qobjectTables<QFileDialog>(WEXEL_ROWS(fileDialogMethods), WEXEL_ROWS(fileDialogEnums)))

const EnumRow fontComboBoxEnums[] = {{"FontFilter", nullptr, nullptr, false}};
const MethodRow fontComboBoxMethods[] = {WEXEL_METHOD(QFontComboBox, fontFilters),
                                         WEXEL_METHOD(QFontComboBox, currentFont)};
WEXEL_BINDING_CLASS(QFontComboBox,
                    qobjectTables<QFontComboBox>(WEXEL_ROWS(fontComboBoxMethods), WEXEL_ROWS(fontComboBoxEnums)))

const EnumRow fontDialogEnums[] = {{"FontDialogOption", nullptr, nullptr, false}};
const MethodRow fontDialogMethods[] = {WEXEL_METHOD(QFontDialog, currentFont), WEXEL_METHOD(QFontDialog, options)};
WEXEL_BINDING_CLASS(QFontDialog,
                    qobjectTables<QFontDialog>(WEXEL_ROWS(fontDialogMethods), WEXEL_ROWS(fontDialogEnums)))

const EnumRow graphicsViewEnums[] = {{"CacheModeFlag", nullptr, nullptr, false},
                                     {"OptimizationFlag", nullptr, nullptr, false}};
const MethodRow graphicsViewMethods[] = {WEXEL_METHOD(QGraphicsView, cacheMode),
                                         WEXEL_METHOD(QGraphicsView, optimizationFlags),
                                         WEXEL_METHOD(QGraphicsView, sceneRect)};
WEXEL_BINDING_CLASS(QGraphicsView,
                    qobjectTables<QGraphicsView>(WEXEL_ROWS(graphicsViewMethods), WEXEL_ROWS(graphicsViewEnums)))

const Enum::Item inputDialogOptionItems[] = {
    {"NoButtons", QInputDialog::NoButtons},
    {"UseListViewForComboBoxItems", QInputDialog::UseListViewForComboBoxItems},
    {"UsePlainTextEditForTextInput", QInputDialog::UsePlainTextEditForTextInput},
    {nullptr, 0},
};
const EnumRow inputDialogEnums[] = {{"InputDialogOption", nullptr, inputDialogOptionItems, false}};
const MethodRow inputDialogMethods[] = {WEXEL_METHOD(QInputDialog, labelText), WEXEL_METHOD(QInputDialog, textValue),
                                        WEXEL_METHOD(QInputDialog, setTextValue), WEXEL_METHOD(QInputDialog, options)};
WEXEL_BINDING_CLASS(QInputDialog,
                    qobjectTables<QInputDialog>(WEXEL_ROWS(inputDialogMethods), WEXEL_ROWS(inputDialogEnums)))

const EnumRow mainWindowEnums[] = {{"DockOption", nullptr, nullptr, false}};
const MethodRow mainWindowMethods[] = {WEXEL_METHOD(QMainWindow, dockOptions),
                                       WEXEL_METHOD(QMainWindow, centralWidget)};
WEXEL_BINDING_CLASS(QMainWindow,
                    qobjectTables<QMainWindow>(WEXEL_ROWS(mainWindowMethods), WEXEL_ROWS(mainWindowEnums)))

const EnumRow messageBoxEnums[] = {{"StandardButton", nullptr, nullptr, false}};
const MethodRow messageBoxMethods[] = {WEXEL_METHOD(QMessageBox, text), WEXEL_METHOD(QMessageBox, informativeText),
                                       WEXEL_METHOD(QMessageBox, standardButtons)};
WEXEL_BINDING_CLASS(QMessageBox,
                    qobjectTables<QMessageBox>(WEXEL_ROWS(messageBoxMethods), WEXEL_ROWS(messageBoxEnums)))

const EnumRow textEditEnums[] = {{"AutoFormattingFlag", nullptr, nullptr, false}};
const MethodRow textEditMethods[] = {WEXEL_METHOD(QTextEdit, toPlainText), WEXEL_METHOD(QTextEdit, isReadOnly),
                                     WEXEL_METHOD(QTextEdit, autoFormatting)};
WEXEL_BINDING_CLASS(QTextEdit, qobjectTables<QTextEdit>(WEXEL_ROWS(textEditMethods), WEXEL_ROWS(textEditEnums)))

const EnumRow wizardEnums[] = {{"WizardOption", nullptr, nullptr, false}};
const MethodRow wizardMethods[] = {WEXEL_METHOD(QWizard, currentId), WEXEL_METHOD(QWizard, options),
                                   WEXEL_METHOD(QWizard, next), WEXEL_METHOD(QWizard, back)};
WEXEL_BINDING_CLASS(QWizard, qobjectTables<QWizard>(WEXEL_ROWS(wizardMethods), WEXEL_ROWS(wizardEnums)))

// A container class is made once, by the first header that uses it.
template<typename T>
void listClass(const char *name)
{
    if (!Inspector::self()->type(QString::fromLatin1(name)))
        new WexelClass_QList<T>(name);
}

} // namespace

void wexelinit_qwidget()
{
    new WexelClass_QWidget;
    new WexelPropertyDelegate_QWidget;
    listClass<QAction *>("QList<QAction*>");
}
void wexelinit_qabstractscrollarea()
{
    new WexelClass_QAbstractScrollArea;
    new WexelPropertyDelegate_QAbstractScrollArea;
}
void wexelinit_qabstractitemview() { new WexelClass_QAbstractItemView; }
void wexelinit_qheaderview()
{
    new WexelClass_QHeaderView;
    new WexelPropertyDelegate_QHeaderView;
}
void wexelinit_qtoolbutton()
{
    new WexelClass_QToolButton;
    new WexelPropertyDelegate_QToolButton;
}
void wexelinit_qlineedit()
{
    new WexelClass_QLineEdit;
    new WexelPropertyDelegate_QLineEdit;
}
void wexelinit_qmenu()
{
    new WexelClass_QMenu;
    new WexelPropertyDelegate_QMenu;
}
void wexelinit_qsizepolicy() { new WexelClass_QSizePolicy; }
void wexelinit_qtreewidget() { new WexelClass_QTreeWidgetItem; }
void wexelinit_qcolordialog() { new WexelClass_QColorDialog; }
void wexelinit_qdatetimeedit() { new WexelClass_QDateTimeEdit; }
void wexelinit_qdialogbuttonbox() { new WexelClass_QDialogButtonBox; }
void wexelinit_qdockwidget() { new WexelClass_QDockWidget; }
void wexelinit_qfiledialog() { new WexelClass_QFileDialog; }
void wexelinit_qfontcombobox() { new WexelClass_QFontComboBox; }
void wexelinit_qfontdialog() { new WexelClass_QFontDialog; }
void wexelinit_qgraphicsview() { new WexelClass_QGraphicsView; }
void wexelinit_qinputdialog() { new WexelClass_QInputDialog; }
void wexelinit_qmainwindow() { new WexelClass_QMainWindow; }
void wexelinit_qmessagebox() { new WexelClass_QMessageBox; }
void wexelinit_qtextedit() { new WexelClass_QTextEdit; }
void wexelinit_qwizard() { new WexelClass_QWizard; }

} // namespace Wexel
