#include "standardscreen.h"

#include "globalclass.h"
#include "hook.h"
#include "inspector.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace Wexel {

namespace {
// The screen at the index; null outside a GUI application or the screens.
QScreen *screenAt(int screenIndex)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screenIndex >= 0 && screenIndex < screens.size() ? screens.at(screenIndex) : nullptr;
}

const Screen *provider()
{
    Hook *hook = Hook::instance();
    return hook ? hook->screen().get() : nullptr;
}

SharedPtr<Object> fail(const QString &message)
{
    Inspector::self()->setError(message);
    return SharedPtr<Object>();
}

const QString NoProvider = QStringLiteral("No screen provider");

SharedPtr<Object> screen_count_get(const ObjectList &, const Class *)
{
    const Screen *screen = provider();
    if (!screen)
        return fail(NoProvider);
    const FunctionCallResult<int> count = screen->screenCount();
    return count.isError() ? fail(count.errorMessage()) : Inspector::self()->createPrimitive(count.value());
}

int indexArgument(const ObjectList &args, int k)
{
    return args.size() > k && args.at(k) ? args.at(k)->toInteger() : -1;
}

SharedPtr<Object> screen_geometry_get(const ObjectList &args, const Class *)
{
    const Screen *screen = provider();
    if (!screen)
        return fail(NoProvider);
    const FunctionCallResult<ScreenRectangle> geometry = screen->screenGeometry(indexArgument(args, 0));
    return geometry.isError() ? fail(geometry.errorMessage()) : wrapScreenRectangle(geometry.value());
}

SharedPtr<Object> screen_orientation_get(const ObjectList &args, const Class *)
{
    const Screen *screen = provider();
    if (!screen)
        return fail(NoProvider);
    const FunctionCallResult<Screen::Orientation> orientation = screen->screenOrientation(indexArgument(args, 0));
    return orientation.isError() ? fail(orientation.errorMessage())
                                 : Inspector::self()->createPrimitive(int(orientation.value()));
}

SharedPtr<Object> screen_orientation_set(const ObjectList &args, const Class *)
{
    const Screen *screen = provider();
    if (!screen)
        return fail(NoProvider);
    const auto orientation = Screen::Orientation(indexArgument(args, 1));
    const FunctionCallResult<void> set = screen->setScreenOrientation(indexArgument(args, 0), orientation);
    return set.isError() ? fail(set.errorMessage()) : Inspector::self()->voidObject();
}

Argument primitive(int id, const char *name = nullptr)
{
    const Class *cls = Inspector::self()->type(id);
    return name ? Argument(QString::fromLatin1(name), cls, ObjectAttribute::Value(), nullptr)
                : Argument(cls, ObjectAttribute::Value());
}
}

Screen::Orientation screenOrientationOf(Qt::ScreenOrientation orientation)
{
    const bool portrait = orientation == Qt::PortraitOrientation || orientation == Qt::InvertedPortraitOrientation;
    return portrait ? Screen::Portrait : Screen::Landscape;
}

FunctionCallResult<int> StandardScreen::screenCount() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return FunctionCallResult<int>(0, QStringLiteral("Cannot fetch screen count"));
    return FunctionCallResult<int>::success(int(QGuiApplication::screens().size()));
}

// An index outside the screens fails like a missing GUI application.
FunctionCallResult<ScreenRectangle> StandardScreen::screenGeometry(int screenIndex) const
{
    const QScreen *screen = screenAt(screenIndex);
    if (!screen)
        return FunctionCallResult<ScreenRectangle>::error(QStringLiteral("Cannot fetch screen geometry"));
    const QRect geometry = screen->geometry();
    return FunctionCallResult<ScreenRectangle>::success(
        ScreenRectangle(geometry.left(), geometry.top(), geometry.width(), geometry.height()));
}

FunctionCallResult<Screen::Orientation> StandardScreen::screenOrientation(int screenIndex) const
{
    const QScreen *screen = screenAt(screenIndex);
    if (!screen)
        return FunctionCallResult<Orientation>(Orientation(0), QStringLiteral("Cannot fetch screen orientation"));
    return FunctionCallResult<Orientation>::success(screenOrientationOf(screen->orientation()));
}

FunctionCallResult<void> StandardScreen::setScreenOrientation(int, Orientation) const
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Modifying screen orientation is not supported on this platform"));
}

void initScreenFunctions()
{
    static bool sAddedMethods = false;
    if (sAddedMethods)
        return;
    sAddedMethods = true;
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const Argument rectangle(objectModelScreenRectangleClass(), ObjectAttribute::Pointer());
    global->addMethod(new GlobalMethod(&screen_count_get, primitive(Inspector::Int),
                                       QStringLiteral("_wexel_screen_count_get"), Signature()));
    global->addMethod(new GlobalMethod(&screen_geometry_get, rectangle, QStringLiteral("_wexel_screen_geometry_get"),
                                       Signature(primitive(Inspector::Int, "screenIndex"))));
    global->addMethod(new GlobalMethod(&screen_orientation_get, primitive(Inspector::Int),
                                       QStringLiteral("_wexel_screen_orientation_get"),
                                       Signature(primitive(Inspector::Int, "screenIndex"))));
    global->addMethod(new GlobalMethod(
        &screen_orientation_set, primitive(Inspector::Void), QStringLiteral("_wexel_screen_orientation_set"),
        Signature(primitive(Inspector::Int, "screenIndex"), primitive(Inspector::Int, "orientation"))));
}

} // namespace Wexel
