#ifndef WEXEL_LAUNCHER_H
#define WEXEL_LAUNCHER_H

#include "functioncallresult.h"

#include <QtCore/QVariantMap>

namespace Wexel {

// An application that starts the application under test itself; it
// registers with Hook::setLauncher and the runner starts it by name.
class Launcher
{
public:
    Launcher() = default;
    virtual ~Launcher();
    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;

    // Answers the listener once, at once or later.
    virtual void start(const QVariantMap &configuration, ResponseListener<void> *listener) = 0;
};

} // namespace Wexel

#endif // WEXEL_LAUNCHER_H
