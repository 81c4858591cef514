#include "qtwrapper.h"
#include "qtwrapperstartup.h"

#include "activateapplication.h"
#include "extensionmanager.h"
#include "hook.h"
#include "inspector.h"
#include "log.h"
#include "qobjectdelegate.h"
#include "wrapperconfig.h"

namespace Wexel {
namespace QtWrapper {

Hook *Application::hook()
{
    return self() ? Hook::instance() : nullptr;
}

bool Application::useMultiPropertyNaming()
{
    Hook *current = hook();
    return !current || current->namingScheme() == 0;
}

void Application::exitAUT(int code)
{
    write_event_queue();
    if (m_config && m_config->exitQtAppOnScriptFinished())
        Wrapper::exitAUT(code);
}

void Application::writeEventQueue()
{
    write_event_queue();
}

void Application::autCrashed(const QString &message)
{
    logEvent(EventData::fromComment(QStringLiteral("***** The application CRASHED at this point! *****\n")
                                    + message));
    write_event_queue();
}

void Application::exitReceived()
{
    if (g_attached_to_application)
        write_event_queue();
    else if (ExtensionManager::initialized())
        ExtensionManager::self()->cleanup();
}

void Application::setPickingMode(bool on)
{
    m_picking = on;
    if (on) {
        Log::info("Picking mode enabled");
        if (m_config && m_config->activateApplicationForPicking())
            activateApplication(-1);
        return;
    }
    Log::info("Picking mode disabled");
    m_highlighter.resetHighlightedObject();
    m_highlighter.updateHighlightedWidget(true);
}

bool Application::supportsHighlight(SharedPtr<Object> object)
{
    return m_highlighter.supportsHighlight(object) && Wrapper::supportsHighlight(object);
}

FunctionCallResult<void> Application::highlightObject(SharedPtr<Object> object)
{
    return m_highlighter.highlightObject(object);
}

void Application::onNamingSchemeChange(int scheme)
{
    Inspector::self()->enableObjectCache(scheme != 0);
}

void Application::removeQObjectSlot(QObject *object)
{
    QObjectHierarchyDelegate::remove_qobject(object);
}

} // namespace QtWrapper
} // namespace Wexel
