#include "menuactivatorqueue.h"

#include "inspector.h"
#include "menuactivator.h"
#include "qtwrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

namespace {
// Made by the first entry and kept for the process.
QList<ActivateStruct> *activateQueue = nullptr;
}

void queueActivateMenu(const ActivateStruct &entry)
{
    if (!activateQueue)
        activateQueue = new QList<ActivateStruct>;
    activateQueue->append(entry);
    if (Application *adapter = Application::self())
        QCoreApplication::postEvent(adapter, new QEvent(QEvent::Type(ProcessActivateQueueEvent)));
}

void processActivateMenuQueue()
{
    if (!activateQueue)
        return;
    while (!activateQueue->isEmpty()) {
        const ActivateStruct entry = activateQueue->takeFirst();
        QWidget *widget = entry.widget.data();
        if (!widget) {
            activateQueue->clear();
            Inspector::self()->setError(QStringLiteral("Cannot activate deleted menu item"));
            return;
        }
        bool clicked = true;
        if (widget->inherits("QMenu"))
            clicked = MenuActivator(static_cast<QMenu *>(widget), entry.index).clickMenu();
        else if (widget->inherits("QMenuBar"))
            clicked = MenuBarActivator(static_cast<QMenuBar *>(widget), entry.index).clickMenu();
        if (!clicked) {
            activateQueue->clear();
            return;
        }
    }
}

int activateQueueSize()
{
    return activateQueue ? int(activateQueue->size()) : 0;
}

} // namespace QtWrapper
} // namespace Wexel
