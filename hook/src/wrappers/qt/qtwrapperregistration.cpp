#include "qtwrapperregistration.h"

#include "class.h"
#include "inspector.h"
#include "qflagsclass.h"
#include "qflagsdelegate.h"
#include "qlistinit.h"
#include "qmarginsclass.h"
#include "qmarginsfclass.h"
#include "qstringdelegates.h"
#include "qstringlisthierarchydelegate.h"
#include "qstringlistmethoddelegate.h"
#include "qstringmethoddelegate.h"
#include "qt4class.h"
#include "qteventdelegate.h"
#include "qtpropertydelegate.h"
#include "qtwrapper.h"
#include "qvaluehelpers.h"
#include "qvariantdelegates.h"
#include "qvariantmapclass.h"
#include "qwidgetgeometrydelegate.h"
#include "stdwrapper.h"
#include "topleveldelegate.h"
#include "wexelqtwrapper.h"
#include "windowcontainerhierarchydelegate.h"
#include "windowdelegates.h"
#include "windowpropertyvaluedelegate.h"
#include "windowstate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <initializer_list>
#include <utility>

// The rows below keep their order. Those marked as stand-ins name a type,
// function or delegate that does not exist yet: the row only notes itself,
// and is replaced in place by the real registration.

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

void standIn(const char *function, const char *row)
{
    note(function, QLatin1String(row) + QLatin1String(" (stand-in)"));
}

// A row that is built: runs it and notes it.
template<typename Row>
void row(const char *function, const char *name, Row &&run)
{
    run();
    note(function, QLatin1String(name));
}

void standIns(const char *function, std::initializer_list<const char *> list)
{
    for (const char *row : list)
        standIn(function, row);
}

// The nature that makes the runner treat the QString class as its text.
constexpr int StringNature = 4;

} // namespace

void initQtTypes()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    // The bindings make "KeyboardModifier" and "MouseButton" as masks.
    row("initQtTypes", "wexelqtwrapper_init", [] { wexelqtwrapper_init(); });
    row("initQtTypes", "QMarginsClass", [] { new QMarginsClass; });
    row("initQtTypes", "QMarginsFClass", [] { new QMarginsFClass; });
    row("initQtTypes", "wrapClass QScreen", [] { QtClass::wrapClass(&QScreen::staticMetaObject); });
    row("initQtTypes", "wrapClass QWindow", [] { QtClass::wrapClass(&QWindow::staticMetaObject); });
}

void initQtFunctions()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    standIns("initQtFunctions", {
        "initQtTableInterface",
        // By name, in the order of the rows.
        "clickButton(name)",
        "doubleClick(name)",
        "doubleClick(name, x, y, modifier, button)",
        "dragAndDrop(name, sx, sy, target name, tx, ty, action, button)",
        "dragAndDrop(name, sx, sy, target name, tx, ty, action)",
        "dragItemBy(name, x, y, dx, dy, modifier, button)",
        "dropOn(name, x, y, action)",
        "mouseClick(name)",
        "mouseClick(name, x, y, modifier, button)",
        "mouseDrag(name, x, y, dx, dy, modifier, button)",
        "openContextMenu(name, x, y, modifier)",
        "setFocus(name)",
        "startDrag(name, x, y)",
        "type(name, text)",
        // Typed forms, type by type.
        "clickButton(QAbstractButton)",
        "activateItem(name, item)",
        "activateItem(QWidget, item)",
        "activateItem(QAction)",
        "QWidget forms",
        "QGraphicsItem forms",
        "QGraphicsTextItem forms",
        "QGraphicsObject forms",
        "QModelIndex forms",
        "QtGUIObject forms",
        // The families.
        "signal handlers",
        "item clicks",
        "tabs",
        "nativeMouseClick",
        "scrollTo",
        "spinUp, spinDown",
        "mouseClick(QAction)",
        "mouseClick(QAction, x, y, modifier, button)",
        "touch",
        "grabWidget",
        "setWindowState",
        "activateLink",
        "hideKeyboard",
        "castToQObject, qVersion, qtTrId",
    });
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
    standIns("initQtDelegates", {
        "QObjectInteractionDelegate QObject",
        "QObjectMethodDelegate QObject",
        "QObjectPropertyValueDelegate QObject",
    });
    row("initQtDelegates", "QColorConversionDelegate QColor", [] { initQColorDelegates(); });
    row("initQtDelegates", "QUrlConversionDelegate QUrl", [] { initQUrlDelegates(); });
    standIns("initQtDelegates", {
        "QtGUIObjectHierarchyDelegate, QtGUIObjectInteractionDelegate QtGUIObject",
        "GUIObjectComparisonDelegate, GUIObjectGeometryDelegate QtGUIObject",
    });
    row("initQtDelegates", "QWidgetGeometryDelegate QWidget",
        [] { new QWidgetGeometryDelegate(QStringLiteral("QWidget")); });
    standIn("initQtDelegates", "QWidgetInteractionDelegate QWidget");
    row("initQtDelegates", "QWidgetWindowInteractionDelegate QWidget", [] { initQWidgetDelegates(); });
    row("initQtDelegates", "window delegates", [] {
        initWindowDelegates();
        new WindowPropertyValueDelegate;
    });
    standIns("initQtDelegates", {
        "QGraphicsViewGeometryDelegate QGraphicsView",
        "QGraphicsItemGeometryDelegate QGraphicsItem, QGraphicsTextItem",
        "GraphicsItemInteractionDelegate QGraphicsItem, QGraphicsTextItem",
        "MenuItemGeometryDelegate QAction",
        "MenuGeometryDelegate QMenu",
        "MenuItemInteractionDelegate QAction",
    });
    row("initQtDelegates", "QAbstractItemModelStaticPropertyDelegate QAbstractItemModel",
        [] { new QAbstractItemModelStaticPropertyDelegate; });
    standIns("initQtDelegates", {
        "QModelIndex hierarchy, properties, comparison, interaction",
        "QAbstractItemViewGeometryDelegate QAbstractItemView",
        "QModelIndexGeometryDelegate QModelIndex",
        "QHeaderViewDelegate QHeaderView",
        "QListViewDelegate QListView",
        "QComboBoxDelegate QComboBox",
        "QTableViewDelegate QTableView",
        "QTreeViewDelegate QTreeView",
        "ConcreteItemViewDelegate QAbstractItemView",
        "MenuBarDelegate QMenuBar",
        "MenuDelegate QMenu",
        "QActionPropertyDelegate QAction",
        "QGraphicsItemStaticPropertyDelegate QGraphicsItem",
        "QAbstractGraphicsShapeItemStaticPropertyDelegate QAbstractGraphicsShapeItem",
        "GraphicsViewHierarchyDelegate QGraphicsView",
        "GraphicsItemHierarchyDelegate, GraphicsItemPropertyValueDelegate graphics items",
        "shape item static properties",
        "QGraphicsProxyWidgetInteractionDelegate QGraphicsProxyWidget",
        "QGraphicsWidget interaction, geometry, properties",
        "QGraphicsObject properties, interaction, geometry",
        "ExtensionManager::init",
        "MenuBarGeometryDelegate QMenuBar",
    });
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
    standIn("initQtDelegates", "GraphicsItemCastDelegate QGraphicsItem");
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
    standIns("registerScriptTypes", {
        "registerNativeFunctions",
        "registerClipboardFunctions",
    });
    row("registerScriptTypes", "StdWrapper::init", [log] { StdWrapper::init(log); });
    standIn("registerScriptTypes", "initQtGUIObject");
    row("registerScriptTypes", "WindowStateClass", [] { new WindowStateClass; });
    standIns("registerScriptTypes", {
        "registerTypes",
        "registerConsoleFunctions",
    });
    row("registerScriptTypes", "initQtEvents", [] { ApplicationEventDelegate::initQtEvents(); });
    initQtFunctions();
    initQtDelegates();
    row("registerScriptTypes", "initQWindowContainerDelegates", [] { initQWindowContainerDelegates(); });
    standIn("registerScriptTypes", "setupQWindowFunctions");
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
