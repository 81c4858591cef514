#ifndef WEXEL_QTWRAPPER_QOBJECTFILTER_H
#define WEXEL_QTWRAPPER_QOBJECTFILTER_H

#include <string>
#include <vector>

class QObject;

namespace Wexel {
namespace QtWrapper {

// Which QObjects scripts never see in the object tree, which they look
// through (their children count as the parent's) and what a scroll area's
// viewport is. The lists come from the adapter's settings.
bool isIgnored(const QObject *object);
bool isTransparentChildWidget(const QObject *object);
bool isViewportWidget(const QObject *object);
// Whether the object's class or a base of it is one of the names.
bool inheritsAnyOf(const QObject *object, const std::vector<std::string> &names);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTFILTER_H
