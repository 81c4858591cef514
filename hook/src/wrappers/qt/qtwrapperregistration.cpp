#include "qtwrapperregistration.h"

#include "class.h"
#include "inspector.h"
#include "qtwrapper.h"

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
    standIns("initQtTypes", {
        "wexelqtwrapper_init",
        "Qt::KeyboardModifier mask",
        "Qt::MouseButton mask",
        "QMarginsClass",
        "QMarginsFClass",
        "wrapClass QScreen",
        "wrapClass QWindow",
    });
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
    standIns("initQtDelegates", {
        "ToplevelDelegate Wexel::ToplevelQt",
        "QObjectHierarchyDelegate QObject",
        "QObjectInteractionDelegate QObject",
        "QObjectMethodDelegate QObject",
        "QObjectDumpObjectTreeDelegate QObject",
        "QObjectPropertyValueDelegate QObject",
        "QColorConversionDelegate QColor",
        "QUrlConversionDelegate QUrl",
        "QtGUIObjectHierarchyDelegate, QtGUIObjectInteractionDelegate QtGUIObject",
        "GUIObjectComparisonDelegate, GUIObjectGeometryDelegate QtGUIObject",
        "QWidgetGeometryDelegate, QWidgetInteractionDelegate QWidget",
        "QWidgetWindowInteractionDelegate QWidget",
        "window delegates",
        "QGraphicsViewGeometryDelegate QGraphicsView",
        "QGraphicsItemGeometryDelegate QGraphicsItem, QGraphicsTextItem",
        "GraphicsItemInteractionDelegate QGraphicsItem, QGraphicsTextItem",
        "MenuItemGeometryDelegate QAction",
        "MenuGeometryDelegate QMenu",
        "MenuItemInteractionDelegate QAction",
        "QAbstractItemModelStaticPropertyDelegate QAbstractItemModel",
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
        "QString conversion, cast, comparison, methods",
        "QStringList hierarchy, methods",
        "QCharConstructorDelegate QChar",
        "QVariant conversion, cast",
        "GraphicsItemCastDelegate QGraphicsItem",
        "ApplicationEventDelegate",
    });
}

void registerScriptTypes(Application *adapter, LogInterface *log)
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    initQtTypes();
    standIn("registerScriptTypes", "addQtPropertyDelegates");
    adapter->appwrapperinit(log);
    note("registerScriptTypes", QStringLiteral("appwrapperinit"));
    standIns("registerScriptTypes", {
        "registerNativeFunctions",
        "registerClipboardFunctions",
        "StdWrapper::init",
        "initQtGUIObject",
        "WindowStateClass",
        "registerTypes",
        "registerConsoleFunctions",
        "initQtEvents",
    });
    initQtFunctions();
    initQtDelegates();
    standIns("registerScriptTypes", {
        "initQWindowContainerDelegates",
        "setupQWindowFunctions",
        "wrapExistingMetaTypes",
        "wrapClass application",
        "QVariantMapClass QMap<QString,QVariant>",
        "QVariantMapTypedefClass QVariantMap",
        "initQFlagsClasses",
        "initQFlagsDelegates",
        "initQListClasses",
    });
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
