#include "qtwrapperregistration.h"

#include "activateitem.h"
#include "activatelink.h"
#include "class.h"
#include "clickbutton.h"
#include "clickitem.h"
#include "clicktab.h"
#include "commonwrapperapi.h"
#include "drag.h"
#include "extensionmanager.h"
#include "functions_grabwidget.h"
#include "globalfunctions.h"
#include "globalmethods.h"
#include "guiobjectdelegates.h"
#include "hidekeyboard.h"
#include "inspector.h"
#include "menugeometrydelegates.h"
#include "menuhierarchydelegates.h"
#include "mouseclick.h"
#include "mousedrag.h"
#include "multitypeglobalfunctionregistrar.h"
#include "nativemouseclick.h"
#include "opencontextmenu.h"
#include "qabstractitemviewgeometrydelegate.h"
#include "qflagsclass.h"
#include "qflagsdelegate.h"
#include "qgraphicsitemdelegate.h"
#include "qgraphicsitemextension.h"
#include "qgraphicsviewgeometrydelegate.h"
#include "qlistinit.h"
#include "qmarginsclass.h"
#include "qmarginsfclass.h"
#include "qmodelindexcomparisondelegate.h"
#include "qmodelindexgeometrydelegate.h"
#include "qmodelindexhierarchydelegate.h"
#include "qmodelindexinteractiondelegate.h"
#include "qmodelindexstaticpropertydelegate.h"
#include "qobjectinteractiondelegate.h"
#include "qobjectmethoddelegate.h"
#include "qobjectpropertyvaluedelegate.h"
#include "qobjectwrapper.h"
#include "qstringdelegates.h"
#include "qstringlisthierarchydelegate.h"
#include "qstringlistmethoddelegate.h"
#include "qstringmethoddelegate.h"
#include "qtableinterface.h"
#include "qt4class.h"
#include "qteventdelegate.h"
#include "qtguiobject.h"
#include "qtinteractiondelegate.h"
#include "qtitemviewdelegates.h"
#include "qtpropertydelegate.h"
#include "qtwrapper.h"
#include "qvaluehelpers.h"
#include "qvariantdelegates.h"
#include "qvariantmapclass.h"
#include "qwidgetgeometrydelegate.h"
#include "scroll.h"
#include "setfocus.h"
#include "setwindowstate.h"
#include "signalhandler.h"
#include "spinupdown.h"
#include "stdwrapper.h"
#include "topleveldelegate.h"
#include "touchsupport.h"
#include "typetext.h"
#include "wexelqtwrapper.h"
#include "wexelvariantclass.h"
#include "windowcontainerhierarchydelegate.h"
#include "windowdelegates.h"
#include "windowpropertyvaluedelegate.h"
#include "windowstate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGraphicsWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>

#include <utility>

// The rows below keep their order: each runs its registration and notes
// itself, so tests see what ran and in which order.

namespace Wexel {
namespace QtWrapper {

namespace {

QStringList &rows()
{
    static QStringList done;
    return done;
}

void note(const char *function, const QString &row)
{
    rows().append(QLatin1String(function) + QLatin1String(": ") + row);
}

// A row that is built: runs it and notes it.
template<typename Row>
void row(const char *function, const char *name, Row &&run)
{
    run();
    note(function, QLatin1String(name));
}

// The nature that makes the runner treat the QString class as its text.
constexpr int StringNature = 4;

// The QObject classes that the rows of initQtFunctions and initQtDelegates
// name and the bindings do not make.
QList<const QMetaObject *> namedQObjectClasses()
{
    return { &QAbstractButton::staticMetaObject,    &QAbstractSpinBox::staticMetaObject,
             &QLabel::staticMetaObject,             &QTextBrowser::staticMetaObject,
             &QTabBar::staticMetaObject,            &QMenuBar::staticMetaObject,
             &QSizeGrip::staticMetaObject,          &QAbstractItemModel::staticMetaObject,
             &QAbstractItemView::staticMetaObject,  &QHeaderView::staticMetaObject,
             &QListView::staticMetaObject,          &QComboBox::staticMetaObject,
             &QTableView::staticMetaObject,         &QTreeView::staticMetaObject,
             &QGraphicsView::staticMetaObject,      &QGraphicsObject::staticMetaObject,
             &QGraphicsTextItem::staticMetaObject,  &QGraphicsWidget::staticMetaObject,
             &QGraphicsProxyWidget::staticMetaObject };
}

} // namespace

void initQtTypes()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    // The margins classes first: the bindings' free functions take them as
    // they are registered.
    row("initQtTypes", "QMarginsClass", [] { new QMarginsClass; });
    row("initQtTypes", "QMarginsFClass", [] { new QMarginsFClass; });
    // The bindings make "KeyboardModifier" and "MouseButton" as masks.
    row("initQtTypes", "wexelqtwrapper_init", [] { wexelqtwrapper_init(); });
    row("initQtTypes", "wrapClass QScreen", [] { QtClass::wrapClass(&QScreen::staticMetaObject); });
    row("initQtTypes", "wrapClass QWindow", [] { QtClass::wrapClass(&QWindow::staticMetaObject); });
    // The typed functions and the property delegates below take their class
    // as they are made: an unknown one would leave them on "undefined".
    row("initQtTypes", "wrapClass the classes functions and delegates name", [] {
        for (const QMetaObject *metaObject : namedQObjectClasses())
            QtClass::wrapClass(metaObject);
    });
}

namespace {

// The click forms of one class, in the order the overloads are picked.
void addClickForms(const QString &className)
{
    addGlobalMethod(createDoubleClickOCMBMethod(className));
    addGlobalMethod(createDoubleClickOMethod(className));
    addGlobalMethod(createMouseClickOCMBMethod(className));
    addGlobalMethod(createMouseClickOMethod(className));
}

// startDrag and dropOn on one class.
void addDropForms(const QString &className)
{
    addGlobalMethod(createStartDragOCMethod(className));
    addGlobalMethod(createDropOnOCAMethod(className));
}

} // namespace

void initQtFunctions()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    row("initQtFunctions", "initQtTableInterface", [] { initQtTableInterface(); });
    // By name, in the order of the rows.
    row("initQtFunctions", "clickButton(name)", [] { addGlobalMethod(clickButtonByNameMethod()); });
    row("initQtFunctions", "doubleClick(name)", [] { addGlobalMethod(doubleClickOByNameMethod()); });
    row("initQtFunctions", "doubleClick(name, x, y, modifier, button)",
        [] { addGlobalMethod(doubleClickOCMBByNameMethod()); });
    row("initQtFunctions", "dragAndDrop(name, sx, sy, target name, tx, ty, action, button)",
        [] { addGlobalMethod(dragAndDropNCNCABMethod()); });
    row("initQtFunctions", "dragAndDrop(name, sx, sy, target name, tx, ty, action)",
        [] { addGlobalMethod(dragAndDropNCNCAMethod()); });
    row("initQtFunctions", "dragItemBy(name, x, y, dx, dy, modifier, button)",
        [] { addGlobalMethod(dragItemByByNameMethod()); });
    row("initQtFunctions", "dropOn(name, x, y, action)", [] { addGlobalMethod(dropOnByNameMethod()); });
    row("initQtFunctions", "mouseClick(name)", [] { addGlobalMethod(mouseClickOByNameMethod()); });
    row("initQtFunctions", "mouseClick(name, x, y, modifier, button)",
        [] { addGlobalMethod(mouseClickOCMBByNameMethod()); });
    row("initQtFunctions", "mouseDrag(name, x, y, dx, dy, modifier, button)",
        [] { addGlobalMethod(mouseDragByNameMethod()); });
    row("initQtFunctions", "openContextMenu(name, x, y, modifier)",
        [] { addGlobalMethod(openContextMenuByNameMethod()); });
    row("initQtFunctions", "setFocus(name)", [] { addGlobalMethod(setFocusByNameMethod()); });
    row("initQtFunctions", "startDrag(name, x, y)", [] { addGlobalMethod(startDragByNameMethod()); });
    row("initQtFunctions", "type(name, text)", [] { addGlobalMethod(typeTextByNameMethod()); });
    // Typed forms, type by type.
    row("initQtFunctions", "clickButton(QAbstractButton)",
        [] { addGlobalMethod(createClickButtonByObjectMethod(classOfQObjectType<QAbstractButton>())); });
    row("initQtFunctions", "activateItem(name, item), activateItem(QWidget, item), activateItem(QAction)",
        [] { registerActivateItemFunctions(); });
    row("initQtFunctions", "QWidget forms: doubleClick, mouseClick, setFocus, type", [] {
        addClickForms(QStringLiteral("QWidget"));
        addGlobalMethod(createSetFocusByObjectMethod(Inspector::self()->type(QStringLiteral("QWidget"))));
        addGlobalMethod(createTypeTextByObjectMethod(QStringLiteral("QWidget")));
    });
    row("initQtFunctions", "QWidget forms: drags, drops, openContextMenu", [] {
        const QString widget = QStringLiteral("QWidget");
        addDropForms(widget);
        addGlobalMethod(createDragAndDropOCOCAMethod(widget));
        addGlobalMethod(createDragAndDropOCNCAMethod(widget));
        addGlobalMethod(createMouseDragByObjectMethod(widget));
        addGlobalMethod(createDragItemByByObjectMethod(widget));
        addGlobalMethod(createOpenContextMenuByObjectMethod(widget));
    });
    row("initQtFunctions", "QGraphicsItem forms: doubleClick, mouseClick",
        [] { addClickForms(QStringLiteral("QGraphicsItem")); });
    row("initQtFunctions", "QGraphicsItem forms: drags, drops, openContextMenu", [] {
        const QString item = QStringLiteral("QGraphicsItem");
        const Class *itemClass = Inspector::self()->type(item);
        const Class *widgetClass = Inspector::self()->type(QStringLiteral("QWidget"));
        addDropForms(item);
        addGlobalMethod(createDragAndDropOCOCAMethod(item));
        addGlobalMethod(createDragAndDropOCOCAMethod(itemClass, widgetClass));
        addGlobalMethod(createDragAndDropOCOCAMethod(widgetClass, itemClass));
        addGlobalMethod(createDragAndDropOCNCAMethod(item));
        addGlobalMethod(createDragItemByByObjectMethod(item));
        addGlobalMethod(createOpenContextMenuByObjectMethod(item));
    });
    row("initQtFunctions", "QGraphicsTextItem forms: doubleClick, mouseClick, type", [] {
        addClickForms(QStringLiteral("QGraphicsTextItem"));
        addGlobalMethod(createTypeTextByObjectMethod(QStringLiteral("QGraphicsTextItem")));
    });
    row("initQtFunctions", "QGraphicsObject forms: doubleClick, mouseClick, type", [] {
        addClickForms(QStringLiteral("QGraphicsObject"));
        addGlobalMethod(createTypeTextByObjectMethod(QStringLiteral("QGraphicsObject")));
    });
    row("initQtFunctions", "QGraphicsObject forms: dragItemBy, openContextMenu", [] {
        addGlobalMethod(createDragItemByByObjectMethod(QStringLiteral("QGraphicsObject")));
        addGlobalMethod(createOpenContextMenuByObjectMethod(QStringLiteral("QGraphicsObject")));
    });
    row("initQtFunctions", "QModelIndex forms: doubleClick, mouseClick",
        [] { addClickForms(QStringLiteral("QModelIndex")); });
    row("initQtFunctions", "QModelIndex forms: drags, drops, openContextMenu", [] {
        const QString index = QStringLiteral("QModelIndex");
        addDropForms(index);
        addGlobalMethod(createDragAndDropOCOCAMethod(index));
        addGlobalMethod(createDragAndDropOCNCAMethod(index));
        addGlobalMethod(createDragAndDropOCNCABMethod(index));
        addGlobalMethod(createOpenContextMenuByObjectMethod(index));
    });
    row("initQtFunctions", "QtGUIObject forms: doubleClick, mouseClick",
        [] { addClickForms(QStringLiteral("QtGUIObject")); });
    row("initQtFunctions", "QtGUIObject forms: drags, drops, openContextMenu", [] {
        const QString gui = QString::fromLatin1(QtGUIObjectClassName);
        addDropForms(gui);
        addGlobalMethod(createDragAndDropOCOCAMethod(gui));
        addGlobalMethod(createOpenContextMenuByObjectMethod(gui));
    });
    // The families. The lead wires the stand-in ones to their own
    // register functions.
    row("initQtFunctions", "signal handlers", [] { registerSignalHandlerFunctions(); });
    row("initQtFunctions", "item clicks", [] { registerClickItemFunctions(); });
    row("initQtFunctions", "tabs", [] { registerClickTabFunctions(); });
    row("initQtFunctions", "nativeMouseClick", [] { registerNativeMouseClickFunctions(); });
    row("initQtFunctions", "scrollTo", [] { registerScrollMethods(); });
    row("initQtFunctions", "spinUp, spinDown", [] { registerSpinUpDownFunctions(); });
    row("initQtFunctions", "mouseClick(QAction, x, y, modifier, button)",
        [] { addGlobalMethod(createMouseClickOCMBMethod(QStringLiteral("QAction"))); });
    row("initQtFunctions", "mouseClick(QAction)",
        [] { addGlobalMethod(createMouseClickOMethod(QStringLiteral("QAction"))); });
    row("initQtFunctions", "touch", [] { initTouchFunctions(); });
    row("initQtFunctions", "grabWidget", [] { registerGrabWidgetFunctions(); });
    row("initQtFunctions", "setWindowState", [] { registerSetWindowStateFunctions(); });
    row("initQtFunctions", "activateLink", [] { registerActivateLinkFunctions(); });
    row("initQtFunctions", "hideKeyboard", [] { registerHideKeyboardFunctions(); });
    row("initQtFunctions", "castToQObject, qVersion, qtTrId", [] { registerGlobalMethods(); });
}

void initQtDelegates()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    // The top-level, QObject hierarchy and dump-tree delegates come together.
    row("initQtDelegates", "ToplevelDelegate Wexel::ToplevelQt, QObjectHierarchyDelegate QObject, "
                           "QObjectDumpObjectTreeDelegate QObject",
        [] { initQObjectTreeDelegates(); });
    row("initQtDelegates", "QObjectInteractionDelegate QObject", [] { new QObjectInteractionDelegate; });
    row("initQtDelegates", "QObjectMethodDelegate QObject", [] { new QObjectMethodDelegate; });
    row("initQtDelegates", "QObjectPropertyValueDelegate QObject", [] { new QObjectPropertyValueDelegate; });
    row("initQtDelegates", "QColorConversionDelegate QColor", [] { initQColorDelegates(); });
    row("initQtDelegates", "QUrlConversionDelegate QUrl", [] { initQUrlDelegates(); });
    row("initQtDelegates", "QtGUIObjectHierarchyDelegate, QtGUIObjectInteractionDelegate QtGUIObject", [] {
        new QtGUIObjectHierarchyDelegate;
        new QtGUIObjectInteractionDelegate;
    });
    row("initQtDelegates", "GUIObjectComparisonDelegate, GUIObjectGeometryDelegate QtGUIObject", [] {
        new GUIObjectComparisonDelegate(QString::fromLatin1(QtGUIObjectClassName));
        new GUIObjectGeometryDelegate(QString::fromLatin1(QtGUIObjectClassName));
    });
    row("initQtDelegates", "QWidgetGeometryDelegate, QWidgetInteractionDelegate QWidget", [] {
        new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
        new QWidgetInteractionDelegate;
    });
    row("initQtDelegates", "QWidgetWindowInteractionDelegate QWidget", [] { initQWidgetDelegates(); });
    row("initQtDelegates", "window delegates", [] {
        initWindowDelegates();
        new WindowPropertyValueDelegate;
    });
    row("initQtDelegates", "QGraphicsViewGeometryDelegate QGraphicsView", [] { initGraphicsViewGeometryDelegate(); });
    row("initQtDelegates", "QGraphicsItemGeometryDelegate QGraphicsItem, QGraphicsTextItem",
        [] { initGraphicsItemGeometryDelegates({"QGraphicsItem", "QGraphicsTextItem"}); });
    row("initQtDelegates", "GraphicsItemInteractionDelegate QGraphicsItem, QGraphicsTextItem", [] {
        new GraphicsItemInteractionDelegate(QStringLiteral("QGraphicsItem"));
        new GraphicsItemInteractionDelegate(QStringLiteral("QGraphicsTextItem"));
    });
    row("initQtDelegates", "MenuItemGeometryDelegate QAction",
        [] { new MenuItemGeometryDelegate(QStringLiteral("QAction")); });
    row("initQtDelegates", "MenuGeometryDelegate QMenu", [] { new MenuGeometryDelegate; });
    row("initQtDelegates", "MenuItemInteractionDelegate QAction",
        [] { new MenuItemInteractionDelegate(QStringLiteral("QAction")); });
    row("initQtDelegates", "QAbstractItemModelStaticPropertyDelegate QAbstractItemModel",
        [] { new QAbstractItemModelStaticPropertyDelegate; });
    row("initQtDelegates", "QModelIndex hierarchy, properties, comparison, interaction", [] {
        new QModelIndexHierarchyDelegate;
        new QModelIndexStaticPropertyDelegate;
        new QModelIndexComparisonDelegate;
        new QModelIndexInteractionDelegate;
    });
    row("initQtDelegates", "QAbstractItemViewGeometryDelegate QAbstractItemView",
        [] { new QAbstractItemViewGeometryDelegate; });
    row("initQtDelegates", "QModelIndexGeometryDelegate QModelIndex", [] { new QModelIndexGeometryDelegate; });
    row("initQtDelegates", "QHeaderViewDelegate QHeaderView", [] { new QHeaderViewDelegate; });
    row("initQtDelegates", "QListViewDelegate QListView", [] { new QListViewDelegate; });
    row("initQtDelegates", "QComboBoxDelegate QComboBox", [] { new QComboBoxDelegate; });
    row("initQtDelegates", "QTableViewDelegate QTableView", [] { new QTableViewDelegate; });
    row("initQtDelegates", "QTreeViewDelegate QTreeView", [] { new QTreeViewDelegate; });
    row("initQtDelegates", "ConcreteItemViewDelegate QAbstractItemView", [] { new ConcreteItemViewDelegate; });
    row("initQtDelegates", "MenuBarDelegate QMenuBar",
        [] { new MenuBarDelegate(Application::s_qobjectDelegate); });
    row("initQtDelegates", "MenuDelegate QMenu", [] { new MenuDelegate(QStringLiteral("QMenu")); });
    row("initQtDelegates", "QActionPropertyDelegate QAction",
        [] { new QActionPropertyDelegate(Application::s_qobjectDelegate); });
    row("initQtDelegates", "QGraphicsItemStaticPropertyDelegate QGraphicsItem",
        [] { new QGraphicsItemStaticPropertyDelegate(QStringLiteral("QGraphicsItem")); });
    row("initQtDelegates", "QAbstractGraphicsShapeItemStaticPropertyDelegate QAbstractGraphicsShapeItem",
        [] { new QAbstractGraphicsShapeItemStaticPropertyDelegate(QStringLiteral("QAbstractGraphicsShapeItem")); });
    row("initQtDelegates", "GraphicsViewHierarchyDelegate QGraphicsView", [] { initGraphicsViewHierarchyDelegate(); });
    row("initQtDelegates", "GraphicsItemHierarchyDelegate, GraphicsItemPropertyValueDelegate graphics items",
        [] { initGraphicsItemHierarchyDelegates(Application::nameGenerator()); });
    row("initQtDelegates", "shape item static properties", [] { initGraphicsShapeStaticPropertyDelegates(); });
    row("initQtDelegates", "QGraphicsProxyWidgetInteractionDelegate QGraphicsProxyWidget",
        [] { new QGraphicsProxyWidgetInteractionDelegate; });
    row("initQtDelegates", "QGraphicsWidget interaction, geometry, properties", [] {
        new GraphicsItemInteractionDelegate(QStringLiteral("QGraphicsWidget"));
        initGraphicsItemGeometryDelegates({"QGraphicsWidget"});
        new QGraphicsWidgetStaticPropertyDelegate(QStringLiteral("QGraphicsWidget"));
    });
    row("initQtDelegates", "QGraphicsObject properties, interaction, geometry", [] {
        new QGraphicsItemStaticPropertyDelegate(QStringLiteral("QGraphicsObject"));
        new GraphicsItemInteractionDelegate(QStringLiteral("QGraphicsObject"));
        initGraphicsItemGeometryDelegates({"QGraphicsObject"});
    });
    // The first self() loads the extensions; the second init() does nothing.
    row("initQtDelegates", "ExtensionManager::init", [] { ExtensionManager::self()->init(); });
    row("initQtDelegates", "MenuBarGeometryDelegate QMenuBar", [] { new MenuBarGeometryDelegate; });
    row("initQtDelegates", "QString conversion, cast, comparison, methods", [] {
        new QStringConversionDelegate;
        new QStringCastDelegate;
        new QStringComparisonDelegate;
        new QStringMethodDelegate;
    });
    row("initQtDelegates", "QStringList hierarchy, methods", [] {
        new QStringListHierarchyDelegate;
        new QStringListMethodDelegate;
    });
    row("initQtDelegates", "QCharConstructorDelegate QChar", [] { new QCharConstructorDelegate; });
    row("initQtDelegates", "QVariant conversion, cast", [] {
        new QVariantConversionDelegate;
        new QVariantCastDelegate;
    });
    // The cast needs the graphics objects' class, which no object made yet.
    row("initQtDelegates", "GraphicsItemCastDelegate QGraphicsItem", [] {
        QtClass::wrapClass(&QGraphicsObject::staticMetaObject);
        initGraphicsCastDelegate();
    });
    row("initQtDelegates", "ApplicationEventDelegate", [] { new ApplicationEventDelegate; });
}

void registerScriptTypes(Application *adapter, LogInterface *log)
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    initQtTypes();
    row("registerScriptTypes", "addQtPropertyDelegates", [] { addQtPropertyDelegates(); });
    adapter->appwrapperinit(log);
    note("registerScriptTypes", QStringLiteral("appwrapperinit"));
    row("registerScriptTypes", "registerNativeFunctions", [] { CommonWrapperAPI::registerNativeFunctions(); });
    row("registerScriptTypes", "registerClipboardFunctions", [] { CommonWrapperAPI::registerClipboardFunctions(); });
    row("registerScriptTypes", "StdWrapper::init", [log] { StdWrapper::init(log); });
    // Before any GUI-object class, whose native-property methods name it.
    row("registerScriptTypes", "WexelVariantClass", [] { wexelVariantClass(); });
    row("registerScriptTypes", "initQtGUIObject", [] { initQtGUIObject(); });
    row("registerScriptTypes", "WindowStateClass", [] { new WindowStateClass; });
    row("registerScriptTypes", "registerTypes", [] { CommonWrapperAPI::registerTypes(); });
    row("registerScriptTypes", "registerConsoleFunctions", [] { CommonWrapperAPI::registerConsoleFunctions(); });
    row("registerScriptTypes", "initQtEvents", [] { ApplicationEventDelegate::initQtEvents(); });
    initQtFunctions();
    initQtDelegates();
    row("registerScriptTypes", "initQWindowContainerDelegates", [] { initQWindowContainerDelegates(); });
    row("registerScriptTypes", "setupQWindowFunctions", [] { setupQWindowFunctions(); });
    row("registerScriptTypes", "wrapExistingMetaTypes", [] { QtClass::wrapExistingMetaTypes(); });
    row("registerScriptTypes", "wrapClass application", [] {
        if (QCoreApplication *application = QCoreApplication::instance())
            QtClass::wrapClass(application->metaObject());
    });
    row("registerScriptTypes", "QVariantMapClass QMap<QString,QVariant>",
        [] { new QVariantMapClass("QMap<QString,QVariant>"); });
    row("registerScriptTypes", "QVariantMapTypedefClass QVariantMap", [] { new QVariantMapTypedefClass; });
    row("registerScriptTypes", "initQFlagsClasses", [] { initQFlagsClasses(); });
    row("registerScriptTypes", "initQFlagsDelegates", [] { initQFlagsDelegates(); });
    row("registerScriptTypes", "initQListClasses", [] { initQListClasses(); });
    if (Class *text = const_cast<Class *>(Inspector::self()->type(QStringLiteral("QString")))) {
        text->addNature(StringNature);
        note("registerScriptTypes", QStringLiteral("QString nature"));
    }
}

QStringList registrationRows()
{
    return rows();
}

} // namespace QtWrapper
} // namespace Wexel
