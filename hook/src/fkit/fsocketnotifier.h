#ifndef WEXEL_FSOCKETNOTIFIER_H
#define WEXEL_FSOCKETNOTIFIER_H

#include <QtCore/QSocketNotifier>

// Gives up a socket notifier that may be the sender of the signal being
// handled right now: it is disabled at once and deleted by the event loop,
// never inside its own activation. The pointer becomes null.
inline void fDiscardNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->setParent(nullptr);
    notifier->deleteLater();
    notifier = nullptr;
}

#endif // WEXEL_FSOCKETNOTIFIER_H
