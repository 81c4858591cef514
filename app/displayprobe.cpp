#include "displayprobe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibrary>

#ifdef TAVLO_LINKED_XCB
#include <xcb/xcb.h>
#endif

namespace {

// The value of a Qt option given as "-name value" or "--name value".
QByteArray optionValue(int argc, char **argv, const char *name)
{
    const QByteArray single = QByteArray("-") + name;
    const QByteArray twice = QByteArray("--") + name;
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == single || argument == twice)
            value = argv[i + 1];
    }
    return value;
}

} // namespace

DisplayProbe::DisplayProbe(int argc, char **argv)
    : m_display(optionValue(argc, argv, "display"))
{
    QByteArray platforms = optionValue(argc, argv, "platform");
    if (platforms.isEmpty())
        platforms = qgetenv("QT_QPA_PLATFORM");
    for (const QByteArray &platform : platforms.split(';')) {
        // A plug-in's options follow its name after a colon.
        const QByteArray name = platform.split(':').first().trimmed();
        if (!name.isEmpty())
            m_platforms.append(name);
    }
}

bool DisplayProbe::displayAvailable() const
{
    if (m_platforms.isEmpty()) {
        // Without a choice Qt takes a Wayland compositor where one is
        // announced, else the X server.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return true;
        return xcbDisplayOpens(m_display);
    }
    for (const QByteArray &platform : m_platforms) {
        // Other plug-ins (offscreen, vnc, wayland) are the user's choice and
        // report their own failures.
        if (platform != "xcb" || xcbDisplayOpens(m_display))
            return true;
    }
    return false;
}

QString DisplayProbe::missingDisplayMessage()
{
    return QCoreApplication::translate("Tavlo",
        "No display is available for the graphical installer. Run it with --help to see the "
        "options, give one of the commands install, update, remove, purge, check-updates, list, "
        "search, create-offline or clear-cache to work without a display, or set "
        "QT_QPA_PLATFORM=offscreen to run the wizard without a screen.");
}

// Opens and closes a connection the way Qt's X plug-in does. The client
// library is loaded only here, so that the headless commands do not need it;
// the self-contained release has it linked in, as its X plug-in has.
bool DisplayProbe::xcbDisplayOpens(const QByteArray &display)
{
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;

#ifdef TAVLO_LINKED_XCB
    const auto connect = &xcb_connect;
    const auto hasError = &xcb_connection_has_error;
    const auto disconnect = &xcb_disconnect;
#else
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return false; // Qt's X plug-in cannot load either
#endif

    // A failed connection is still an object to release.
    auto *connection = connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool opened = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection);
    return opened;
}
