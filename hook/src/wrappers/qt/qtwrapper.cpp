#include "qtwrapper.h"

#include "applicationwrappers.h"
#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "itemlookup.h"
#include "hook.h"
#include "log.h"
#include "nativeeventfilter.h"
#include "objecthierarchydelegate.h"
#include "namegenerator.h"
#include "objectmap.h"
#include "platformplugin.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"
#include "qtnamegenerator.h"
#include "screenshot.h"
#include "widgetdesktopimage.h"
#include "wrapperconfig.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>

namespace Wexel {
namespace QtWrapper {

std::atomic<Application *> Application::s_selfPtr{nullptr};
ObjectHierarchyDelegate *Application::s_qobjectDelegate = nullptr;
QList<QObject *> *g_topLevelObjects = nullptr;

namespace {
InteractionDelegate *interactionDelegate(SharedPtr<Object> object)
{
    return object ? getDelegate<InteractionDelegate>(object->type()) : nullptr;
}

GeometryDelegate *geometryDelegate(SharedPtr<Object> object)
{
    return object ? getDelegate<GeometryDelegate>(object->type()) : nullptr;
}

// The classes are kept only once found: a lookup made before they register
// must not stay empty for the rest of the process.
const Class *knownClass(const Class *&kept, const char *name)
{
    if (!kept)
        kept = Inspector::self()->type(QString::fromLatin1(name));
    return kept;
}

// The widget that holds the items of an object: the widget itself, or the
// menu of an action.
QWidget *itemContainerWidget(SharedPtr<Object> object)
{
    static const Class *widgetClass = nullptr;
    static const Class *actionClass = nullptr;
    if (!object || object->isNull())
        return nullptr;
    if (const Class *widget = knownClass(widgetClass, "QWidget"); widget && object->isA(widget))
        return static_cast<QWidget *>(object->data());
    if (const Class *action = knownClass(actionClass, "QAction"); action && object->isA(action))
        return QMenu::menuInAction(static_cast<QAction *>(object->data()));
    return nullptr;
}

// False only when both maps have the key with different values.
bool matchPropertyOnMaps(const QString &key, const PropertyMap &a, const PropertyMap &b)
{
    const auto left = a.constFind(key);
    const auto right = b.constFind(key);
    return left == a.constEnd() || right == b.constEnd() || left.value() == right.value();
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}
}

Application::Application(bool connect)
    : m_connect(connect), m_recorder(&m_eventQueue, this)
{
    init();
    s_selfPtr = this;
    createWrappedQObjectsMap();
}

Application::~Application()
{
    deleteWrappedQObjectsMap();
    if (Hook *current = hook())
        current->cleanup();
    delete g_topLevelObjects;
    g_topLevelObjects = nullptr;
    QObjectHierarchyDelegate::topLevelListChanged();
    delete m_wrappers;
    delete m_platformPlugin;
    Application *expected = this;
    s_selfPtr.compare_exchange_strong(expected, nullptr);
}

// The base generator until the Qt one reads the toolkit's own properties.
NameGenerator *Application::nameGenerator()
{
    Application *adapter = self();
    if (!adapter) {
        static QtNameGenerator unowned;
        return &unowned;
    }
    if (!adapter->m_nameGenerator)
        adapter->m_nameGenerator.reset(new QtNameGenerator(adapter));
    return adapter->m_nameGenerator.data();
}

void Application::parseDescriptorData(const QByteArray &data)
{
    if (!m_nameGenerator)
        m_nameGenerator.reset(new QtNameGenerator(this));
    m_nameGenerator->parseDescriptorData(data);
}

void Application::init()
{
    reset();
    delete g_topLevelObjects;
    g_topLevelObjects = new QList<QObject *>;
    QObjectHierarchyDelegate::topLevelListChanged();
    NativeEventFilter::installEventFilter();
}

void Application::reset()
{
    m_recorder.reset();
    NativeEventFilter::sSpontClose = false;
    NativeEventFilter::sSpontMove = false;
}

void Application::setApplicationWrappers(ApplicationWrappers *wrappers)
{
    if (wrappers != m_wrappers)
        delete m_wrappers;
    m_wrappers = wrappers;
}

void Application::setWrapperConfig(WrapperConfig *config)
{
    m_config.reset(config);
    if (config)
        m_attachHandshakeTimeout = config->attachHandshakeTimeout();
}

QString Application::name() const
{
    return QStringLiteral("Qt");
}

bool Application::handlesObject(SharedPtr<Object> object) const
{
    return interactionDelegate(object) != nullptr;
}

FunctionCallResult<void> Application::checkObjectReady(SharedPtr<Object> object)
{
    if (!object)
        return FunctionCallResult<void>::error(QStringLiteral("Null object"));
    if (InteractionDelegate *interaction = interactionDelegate(object))
        return interaction->ensureReady(object);
    return FunctionCallResult<void>::success();
}

FunctionCallResult<SharedPtr<Object>> Application::getReadyObjectItem(SharedPtr<Object> object,
                                                                     const QString &item)
{
    const FunctionCallResult<void> ready = checkObjectReady(object);
    if (ready.isError())
        return ItemResult::error(QStringLiteral("Parent object not ready: ") + ready.errorMessage());
    QWidget *container = itemContainerWidget(object);
    if (!container)
        return ItemResult::success(Inspector::self()->createPrimitive(true));
    const ItemResult menuItem = activateOrCheckItem(container, item, true);
    if (!menuItem.isError())
        return menuItem;
    return clickOrCheckItem(container, item, 0, 0, 0, 0, false, false, true);
}

bool Application::isObjectReady(SharedPtr<Object> object)
{
    if (!object)
        return false;
    InteractionDelegate *interaction = interactionDelegate(object);
    return !interaction || !interaction->ensureReady(object).isError();
}

SharedPtr<Object> Application::getObjectItemIfReady(SharedPtr<Object> object, const QString &item)
{
    const ItemResult result = getReadyObjectItem(object, item);
    return result.isError() ? SharedPtr<Object>() : result.value();
}

SharedPtr<Object> Application::findObject(const QString &name) const
{
    QString real = name;
    if (ObjectMap *map = ObjectMap::self())
        real = map->realName(name);
    else if (real.startsWith(QLatin1Char(':')))
        real.remove(0, 1);
    const ObjectName parsed(real);
    if (parsed.isMultiProperty())
        return s_qobjectDelegate ? s_qobjectDelegate->objectByQualifiedName(SharedPtr<Object>(), parsed)
                                 : SharedPtr<Object>();
    return Wrapper::findObject(name);
}

bool Application::possibleNameMatch(const PropertyMap &a, const PropertyMap &b) const
{
    const QString type = QStringLiteral("type");
    if (!a.contains(type) || !b.contains(type) || a.value(type) != b.value(type))
        return false;
    for (const char *key : {"container", "window", "parentWidget"}) {
        if (!matchPropertyOnMaps(QString::fromLatin1(key), a, b))
            return false;
    }
    return true;
}

QVariant Application::desktopImage(int screen)
{
    if (!m_config || !m_config->enableAlternativeScreenshooter()) {
        const QVariant grabbed = Wrapper::desktopImage(screen);
        if (grabbed.isValid())
            return grabbed;
    }
    QImage image;
    double scale = 1.0;
    if (widgetOrExtensionDesktopImage(&image, &scale))
        return richImageToVariant(image, QPoint(0, 0), scale, 1.0);
    return QVariant();
}

bool Application::useQtNativeFallback()
{
    static const QByteArray platform = QGuiApplication::platformName().toLower().toLatin1();
    static const bool fallback = platform != "xcb" && platform != "windows" && platform != "cocoa"
        && !platform.startsWith("wayland");
    return fallback;
}

int Application::wexelButtonToQtButton(int button)
{
    switch (button) {
    case MouseButton::LeftButton:
    case MouseButton::PrimaryButton:
        return Qt::LeftButton;
    case MouseButton::RightButton:
    case MouseButton::SecondaryButton:
        return Qt::RightButton;
    case MouseButton::MiddleButton:
        return Qt::MiddleButton;
    case MouseButton::XButton1:
        return Qt::XButton1;
    case MouseButton::XButton2:
        return Qt::XButton2;
    default:
        return Qt::NoButton;
    }
}

int Application::wexelModifiersToQtModifiers(int modifiers)
{
    int qt = Qt::NoModifier;
    if (modifiers & Modifier::Shift)
        qt |= Qt::ShiftModifier;
    if (modifiers & Modifier::Alt)
        qt |= Qt::AltModifier;
    if (modifiers & Modifier::Control)
        qt |= Qt::ControlModifier;
    return qt;
}

namespace {
// What the Qt fallback of a press or click needs: the object-relative point,
// the Qt button and modifiers and the interaction delegate.
struct QtInput
{
    FunctionCallResult<void> error;
    Point<2> point;
    int button = Qt::NoButton;
    int modifiers = Qt::NoModifier;
    InteractionDelegate *interaction = nullptr;
};

QtInput qtInput(Application *application, SharedPtr<Object> object, const Point<2> &point,
                MouseButton::Value button, int modifiers)
{
    QtInput input;
    const FunctionCallResult<Point<1>> moved = application->pointerMove(object, point);
    if (moved.isError()) {
        input.error = FunctionCallResult<void>::error(moved.errorMessage());
        return input;
    }
    const int hookButton = button == MouseButton::NoButton ? int(MouseButton::LeftButton) : int(button);
    input.button = Application::wexelButtonToQtButton(hookButton);
    if (input.button == Qt::NoButton) {
        input.error = FunctionCallResult<void>::error(QStringLiteral("Invalid button %1").arg(hookButton));
        return input;
    }
    input.modifiers = Application::wexelModifiersToQtModifiers(modifiers);
    input.interaction = interactionDelegate(object);
    if (!input.interaction) {
        input.error = FunctionCallResult<void>::error(QStringLiteral("No interaction delegate found for object"));
        return input;
    }
    // The pointer went to the centre for a missing point; the input lands there too.
    input.point = point;
    if (!point.isValid()) {
        const Rect<> bounds = geometryDelegate(object)->globalBounds(object);
        input.point = Point<2>(bounds.width / 2, bounds.height / 2, -1);
    }
    return input;
}

// Native input where the platform has it; Qt's own when not, or when the
// native attempt fails, which is only logged.
FunctionCallResult<void> nativeThenQt(const char *what, const std::function<FunctionCallResult<void>()> &native,
                                      const std::function<FunctionCallResult<void>()> &qt)
{
    if (!Application::useQtNativeFallback()) {
        const FunctionCallResult<void> result = native();
        if (!result.isError())
            return result;
        Log::warning("%s: %s", what, utf8(result.errorMessage()).constData());
    }
    return qt();
}

FunctionCallResult<void> lastErrorOr(const QString &fallback)
{
    const QString reason = Inspector::self()->lastError();
    return FunctionCallResult<void>::error(reason.isEmpty() ? fallback : reason);
}
}

FunctionCallResult<Point<1>> Application::pointerMove(SharedPtr<Object> object, const Point<2> &point)
{
    if (!useQtNativeFallback()) {
        const FunctionCallResult<Point<1>> native = Wrapper::pointerMove(object, point);
        if (!native.isError())
            return native;
        Log::warning("Native pointer move error: %s", utf8(native.errorMessage()).constData());
    }
    GeometryDelegate *geometry = geometryDelegate(object);
    if (!geometry)
        return FunctionCallResult<Point<1>>::error(QStringLiteral("No geometry found for object"));
    const Rect<> bounds = geometry->globalBounds(object);
    const Point<2> offset = point.isValid() ? point : Point<2>(bounds.width / 2, bounds.height / 2, -1);
    const Point<1> target(bounds.x + offset.x, bounds.y + offset.y, -1);
    QCursor::setPos(target.x, target.y);
    return FunctionCallResult<Point<1>>::success(target);
}

FunctionCallResult<void> Application::pointerPress(SharedPtr<Object> object, const Point<2> &point,
                                                   MouseButton::Value button, int modifiers, bool press,
                                                   int clickCount)
{
    return nativeThenQt(
        "Native pointer press error",
        [&] { return Wrapper::pointerPress(object, point, button, modifiers, press, clickCount); },
        [&] {
            const QtInput input = qtInput(this, object, point, button, modifiers);
            if (input.error.isError())
                return input.error;
            const int state = press ? (input.modifiers | input.button) : (input.modifiers & ~input.button);
            return input.interaction->mousePress(object, input.point.x, input.point.y, input.button, state,
                                                 press);
        });
}

FunctionCallResult<void> Application::pointerClick(SharedPtr<Object> object, const Point<2> &point,
                                                   MouseButton::Value button, int modifiers, int clickCount)
{
    return nativeThenQt(
        "Native pointer click error",
        [&] { return Wrapper::pointerClick(object, point, button, modifiers, clickCount); },
        [&] {
            const QtInput input = qtInput(this, object, point, button, modifiers);
            if (input.error.isError())
                return input.error;
            if (input.interaction->click(object, input.point.x, input.point.y, input.button, input.modifiers))
                return FunctionCallResult<void>::success();
            return lastErrorOr(QStringLiteral("Error preforming a click"));
        });
}

FunctionCallResult<void> Application::doubleClick(SharedPtr<Object> object, const Point<2> &point,
                                                  MouseButton::Value button, int modifiers)
{
    return nativeThenQt(
        "Native double click error", [&] { return Wrapper::doubleClick(object, point, button, modifiers); },
        [&] {
            const QtInput input = qtInput(this, object, point, button, modifiers);
            if (input.error.isError())
                return input.error;
            if (input.interaction->doubleClick(object, input.point.x, input.point.y, input.button,
                                               input.modifiers))
                return FunctionCallResult<void>::success();
            return lastErrorOr(QStringLiteral("Error preforming a double click"));
        });
}

} // namespace QtWrapper
} // namespace Wexel
