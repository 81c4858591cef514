#include "qtconfiguration.h"

#include "inspector.h"
#include "log.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace Wexel {
namespace QtWrapper {

void enableKeyEventCompression(const std::string &className)
{
    Inspector::self()->setAllowKeyEventCompression(QString::fromStdString(className), true);
}

void disableKeyEventCompression(const std::string &className)
{
    Inspector::self()->setAllowKeyEventCompression(QString::fromStdString(className), false);
}

void setUniqueProperty(const std::pair<const std::string, std::string> &classAndProperty)
{
    Inspector::self()->setUniqueProperty(QString::fromStdString(classAndProperty.first),
                                         QString::fromStdString(classAndProperty.second));
}

void logQtConfiguration()
{
    // The ABI is the running Qt's, not a text fixed at build time.
    Log::info("Qt version %s (%s), platform '%s', build ABI '%s', operating system '%s'", qVersion(),
              QLibraryInfo::isDebugBuild() ? "debug" : "release",
              QGuiApplication::platformName().toLocal8Bit().constData(),
              QSysInfo::buildAbi().toLocal8Bit().constData(),
              QSysInfo::prettyProductName().toLocal8Bit().constData());
    const QList<QScreen *> screens = QGuiApplication::screens();
    Log::info("Qt has %u screen(s):", unsigned(screens.size()));
    for (QScreen *screen : screens) {
        const QRect geometry = screen->geometry();
        Log::info("- %s: %d,%d %dx%d; scale %.1f; depth %d", screen->name().toUtf8().constData(), geometry.x(),
                  geometry.y(), geometry.width(), geometry.height(), screen->devicePixelRatio(), screen->depth());
    }
}

} // namespace QtWrapper
} // namespace Wexel
