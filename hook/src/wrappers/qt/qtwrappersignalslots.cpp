#include "qtsignalhandler.h"
#include "qtwrapper.h"

namespace Wexel {
namespace QtWrapper {

void Application::onSignalCaught(QObject *sender, const QString &signature, int signalIndex, void **argv)
{
    triggerSignalHandlers(sender, signature, signalIndex, argv);
}

void Application::onWaitForSignalCaught(QObject *sender, const QString &signature)
{
    finishWaitForSignal(sender, signature);
}

} // namespace QtWrapper
} // namespace Wexel
