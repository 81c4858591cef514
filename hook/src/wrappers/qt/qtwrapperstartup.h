#ifndef WEXEL_QTWRAPPER_QTWRAPPERSTARTUP_H
#define WEXEL_QTWRAPPER_QTWRAPPERSTARTUP_H

#include <QtCore/QString>

#include <atomic>

class QEvent;
class QObject;

namespace Wexel {
// Set once the exit writer ran; read by notify on any thread.
extern std::atomic<bool> g_alreadyExited;
// The runner attached through the attach port rather than being connected to.
extern bool g_attached_to_application;

class AttachWatcherSocket;
class LogInterface;
class TCPConnection;
} // namespace Wexel

// The Qt wrapper's start entries. All run on the GUI thread.

// Port 0 connects out to the runner at once; any other opens the attach
// port and waits. True when that worked.
bool qtwrapper_initialize_builtin_hook(unsigned short port);
// Reads and empties WEXEL_ATTACHABLE_PORT, then starts.
void qtwrapper_initialize(bool connect, Wexel::LogInterface *log, bool directStart);
// The first call reads the configuration and, for a port above 0, only
// opens the attach port; later calls make or reuse the adapter and connect.
void qtwrapper_initialize_impl(bool connect, Wexel::LogInterface *log, bool directStart, int port);
void qtwrapper_postinitialize();
void qtwrapper_preinitialize();
void qtwrapper_cleanup();
bool qtwrapper_isguithread();

namespace Wexel {
namespace QtWrapper {

class WrapperConfig;

// The built-in configuration unless a test named another file.
QString wrapperConfigFilePath();
void setWrapperConfigFilePath(const QString &path);
// Owned by the caller.
WrapperConfig *createWrapperConfig();

bool guiCoverageEnabled();
// In attach mode: an attach port was given, or a runner attached.
bool attachedToApplication();
void setAttached(bool attached);
// The start-up's log, null before the first start.
LogInterface *wrapperLog();
// Null unless the attach port listens.
AttachWatcherSocket *attachWatcher();

bool initialize_attachwatchersocket(unsigned short port);
void initNewAttachableConnection(TCPConnection *connection);
void installAtExitHandler();
// The exit-time writer: tells the runner once that the application goes.
void write_event_queue();
bool qtEventNotifyCallback(void **data);
// The notify function Qt's event callback hands the adapter: it delivers
// nothing, Qt delivers once the callback has returned false.
bool callbackNotifyFunc(void *, QObject *, QEvent *);
bool dummyNotifyFunc(void *, QObject *, QEvent *);

bool isToplevelWindowType(QObject *object);
bool isToplevelWindow(QObject *object);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTWRAPPERSTARTUP_H
