#ifndef LUMOUPDATER_SYSINFO_P_H
#define LUMOUPDATER_SYSINFO_P_H

#include <QtCore/QStringList>

namespace LumoUpdater {
namespace Internal {

// The system files read by sysinfo; tests point them at files of their own.
// Mount tables tried in order; the first that opens is read.
QStringList &mountTableFiles();
QString &memoryInfoFile();

} // namespace Internal
} // namespace LumoUpdater

#endif // LUMOUPDATER_SYSINFO_P_H
