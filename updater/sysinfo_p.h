#ifndef LUMOUPDATER_SYSINFO_P_H
#define LUMOUPDATER_SYSINFO_P_H

#include <QtCore/QString>

namespace LumoUpdater {
namespace Internal {

// The system files read by sysinfo; tests point them at files of their own.
QString &mountTableFile();
QString &memoryInfoFile();

} // namespace Internal
} // namespace LumoUpdater

#endif // LUMOUPDATER_SYSINFO_P_H
