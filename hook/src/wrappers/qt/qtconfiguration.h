#ifndef WEXEL_QTWRAPPER_QTCONFIGURATION_H
#define WEXEL_QTWRAPPER_QTCONFIGURATION_H

#include <string>
#include <utility>

namespace Wexel {
namespace QtWrapper {

// The start-up hands the configuration's key-event compression lists and
// unique properties to the inspector through these; names are UTF-8.
void enableKeyEventCompression(const std::string &className);
void disableKeyEventCompression(const std::string &className);
void setUniqueProperty(const std::pair<const std::string, std::string> &classAndProperty);

// The Qt version, platform, build and screens, as info lines of the log.
void logQtConfiguration();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTCONFIGURATION_H
