#ifndef LUMOUPDATER_SYSINFO_P_H
#define LUMOUPDATER_SYSINFO_P_H

#include <QtCore/QStringList>

namespace LumoUpdater {
namespace Internal {

// The system files read by sysinfo; tests point them at files of their own.
// Mount tables tried in order; the first that opens is read.
QStringList &mountTableFiles();
QString &memoryInfoFile();

// Sends a signal to the process behind the pid file descriptor (or to the
// pid where the system has no such descriptors); 0 on success. Tests put a
// failing one in place: as root every signal would arrive.
using SignalSender = int (*)(int pidFd, int pid, int signal);
SignalSender &signalSender();
int sendSignal(int pidFd, int pid, int signal);

// Reads the text of a link such as /proc/<pid>/exe; empty when it cannot.
// Tests put one in place that answers as the kernel does in a chroot.
using LinkReader = QByteArray (*)(const QByteArray &link);
LinkReader &linkReader();
QByteArray readLink(const QByteArray &link);

} // namespace Internal
} // namespace LumoUpdater

#endif // LUMOUPDATER_SYSINFO_P_H
