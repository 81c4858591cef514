#include "qobjectfilter.h"

#include "qtwrapper.h"
#include "wrapperconfig.h"

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>

#include <algorithm>
#include <cstring>

namespace Wexel {
namespace QtWrapper {

namespace {
const WrapperConfig *config()
{
    Application *application = Application::self();
    return application ? application->wrapperConfig() : nullptr;
}

// A hidden quick window titled "Offscreen" only renders items elsewhere.
bool isOffscreenQuickWindow(const QObject *object)
{
    if (!object->isWindowType() || !object->inherits("QQuickWindow"))
        return false;
    const QWindow *window = static_cast<const QWindow *>(object);
    return !window->isVisible() && window->title() == QLatin1String("Offscreen");
}
}

bool inheritsAnyOf(const QObject *object, const std::vector<std::string> &names)
{
    return std::any_of(names.begin(), names.end(),
                       [object](const std::string &name) { return object->inherits(name.c_str()); });
}

bool isIgnored(const QObject *object)
{
    if (!object)
        return false;
    const WrapperConfig *settings = config();
    if (settings) {
        const char *exact = object->metaObject()->className();
        const WrapperConfig::StringList &names = settings->blacklistedTypeNames();
        if (std::any_of(names.begin(), names.end(),
                        [exact](const std::string &name) { return name == exact; }))
            return true;
    }
    if (isOffscreenQuickWindow(object))
        return true;
    return settings && inheritsAnyOf(object, settings->blacklistedTypes())
        && !inheritsAnyOf(object, settings->whitelistedTypes());
}

bool isViewportWidget(const QObject *object)
{
    // The parent first: it rules out nearly every object at once.
    if (!object || !qobject_cast<const QAbstractScrollArea *>(object->parent()))
        return false;
    return object->objectName() == QLatin1String("qt_scrollarea_viewport")
        || object->inherits("QAbstractScrollAreaViewport");
}

bool isTransparentChildWidget(const QObject *object)
{
    if (!object)
        return false;
    if (object->inherits("QComboBoxPrivateContainer"))
        return true;
    const WrapperConfig *settings = config();
    return (!settings || settings->filterViewportWidget()) && isViewportWidget(object);
}

} // namespace QtWrapper
} // namespace Wexel
