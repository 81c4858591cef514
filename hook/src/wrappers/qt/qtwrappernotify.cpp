#include "qtwrapper.h"
#include "qtwrapperstartup.h"

#include "class.h"
#include "extensionmanager.h"
#include "hook.h"
#include "inspector.h"
#include "logqevent.h"
#include "qcoreprivateheaders.h"
#include "qobjectdelegate.h"
#include "recordhint.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtGui/QInputEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

// The inspector's list compares names, so each meta-object is named to it
// once rather than on every event.
void registerType(QObject *receiver)
{
    // Runs of events go to objects of one class: the last one is checked first.
    static const QMetaObject *last = nullptr;
    const QMetaObject *meta = receiver->metaObject();
    if (meta == last)
        return;
    last = meta;
    static QSet<const QMetaObject *> registered;
    if (registered.contains(meta))
        return;
    registered.insert(meta);
    wexel_register_qobject_type(meta->className());
}

bool ignoreEventType(QEvent::Type type)
{
    switch (type) {
    case QEvent::ThreadChange:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
        return true;
    default:
        return false;
    }
}

const QLatin1String HighlighterPrefix("___wexel_highlighter_");

// Read in place: a copy of the name per event is what the common path
// would pay for otherwise.
bool hasHighlighterName(const QObject *receiver)
{
    return QCorePrivateHeaders::objectNameStartsWith(receiver, HighlighterPrefix);
}
} // namespace

bool Application::notify(QObject *receiver, QEvent *event, NotifyFunction notify)
{
    QCoreApplication *application = QCoreApplication::instance();
    const auto passOn = [&] { return notify(application, receiver, event); };

    // Only the exit flag, the pointers and the thread may be read before the
    // event is known to be the GUI thread's.
    if (g_alreadyExited.load() || !receiver || !event)
        return passOn();
    if (application && !QCorePrivateHeaders::sameThread(receiver, application))
        return passOn();

    if (m_logQtEvents)
        logQEvent(receiver, event, "notify");
    // Read once: the setting is fixed for the process.
    static const bool coverage = guiCoverageEnabled();
    if (coverage && ExtensionManager::initialized())
        ExtensionManager::self()->notifyPassiveEventListeners(receiver, event);

    Inspector *inspector = Inspector::self();
    const int type = event->type();
    if (type == QEvent::InputMethod && static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
        return passOn();
    if (type == RecordHintEvent::EventType && receiver == application && inspector->isEventRecordingEnabled()) {
        processRecordHint(static_cast<RecordHintEvent *>(event)->recordHint());
        return passOn();
    }
    if (type == QEvent::LanguageChange)
        setLanguageChangeEventSeen(true);
    if (type == QEvent::ParentChange && isToplevelWindowType(receiver)) {
        if (isToplevelWindow(receiver))
            QObjectHierarchyDelegate::add_qobject(receiver);
        else
            QObjectHierarchyDelegate::remove_qobject(receiver);
        inspector->invalidateObjectCache(receiver);
    }
    if (type == QEvent::Destroy) {
        QObjectHierarchyDelegate::remove_qobject(receiver);
        return passOn();
    }

    registerType(receiver);
    // Widgets, most receivers, are tested in place.
    if (receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->isWindow() : isToplevelWindow(receiver))
        QObjectHierarchyDelegate::add_qobject(receiver);

    // The highlighter's own windows are never blocked nor recorded.
    if (hasHighlighterName(receiver))
        return passOn();

    Hook *current = hook();
    if (current && current->isGuiBlocked() && isToplevelWindowType(receiver)) {
        // Holding Control lets the user work the application while the
        // runner picks; what follows an input keeps that input's state.
        static bool sIsControlPressed = false;
        if (isUserEvent(event)) {
            if (isInputEvent(event))
                sIsControlPressed = static_cast<QInputEvent *>(event)->modifiers().testFlag(Qt::ControlModifier);
            if (!sIsControlPressed) {
                if (current->spyGui())
                    m_highlighter.processBlockedEvent(receiver, event);
                return true;
            }
        } else if ((type == QEvent::Move || type == QEvent::Resize) && current->spyGui()) {
            m_highlighter.updateHighlightedWidget(true);
        }
    }

    if (receiver->isWidgetType() && !static_cast<QWidget *>(receiver)->isEnabled())
        return passOn();

    static bool addedPostRoutine = false;
    if (!addedPostRoutine) {
        addedPostRoutine = true;
        qAddPostRoutine(write_event_queue);
    }

    const bool recording = inspector->isEventRecordingEnabled();
    if (recording && !s_eventQueueFixed && current && current->initializationCompleted())
        fixEventQueue();
    // Without an extension that handles events the view test is not needed.
    if (recording && ExtensionManager::handlesEvents()) {
        // An extension that handles an event records it itself.
        ExtensionManager *extensions = ExtensionManager::self();
        if (extensions->handlesEvent(receiver, event))
            return passOn();
        QObject *view = nullptr;
        if (isViewType(receiver, "QAbstractScrollArea", &view) && extensions->handlesEvent(view, event))
            return passOn();
    }
    // Nothing for the recorder to do: no records, no script handlers, no
    // test looking on; or, recording, a widget (never excluded) is sent an
    // event the recorder's first test lets pass.
    if (!keepsStandInCalls()) {
        if (!recording && !inspector->mightHaveEventHandlers())
            return passOn();
        if (recording && receiver->isWidgetType() && WidgetRecorder::passesUnrecorded(event))
            return passOn();
    }
    return m_recorder.handleEvent(receiver, event, notify);
}

} // namespace QtWrapper
} // namespace Wexel

bool qtwrapper_notify(QObject *receiver, QEvent *event, Wexel::QtWrapper::NotifyFunction notify)
{
    using Wexel::QtWrapper::Application;
    Application *adapter = Application::self();
    if (!adapter || !event || Wexel::QtWrapper::ignoreEventType(event->type()))
        return notify(QCoreApplication::instance(), receiver, event);
    return adapter->notify(receiver, event, notify);
}
