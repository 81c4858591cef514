// The runner's modes and settings, the event-compression map and the
// hook's accessors of its screen and process.
#include "hook.h"
#include "hook_p.h"

#include "autprocess.h"
#include "environment.h"
#include "inspector.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace Wexel {

void Hook::blockGUI(bool blocked)
{
    m_guiBlocked = blocked;
    Q_EMIT guiBlockedChanged(blocked);
}

void Hook::setInspecting(bool inspecting)
{
    m_inspecting = inspecting;
    Q_EMIT inspectingChanged(inspecting);
}

void Hook::setNamingScheme(int scheme)
{
    m_namingScheme = scheme;
    Q_EMIT namingSchemeChanged(scheme);
}

bool Hook::haveSpyId() const
{
    return m_spyId >= 0 && m_spyId != m_runnerId;
}

bool Hook::haveRecorderId() const
{
    return m_recorderId >= 0 && m_recorderId != m_runnerId;
}

void Hook::spyGUI(bool on)
{
    m_spyGui = on;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    }
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    for (Wrapper *wrapper : wrappers)
        wrapper->setPickingMode(on);
}

void Hook::setEventRecordingEnabled(bool on)
{
    Inspector::self()->setEventRecordingEnabled(on);
    Environment::setVariable("WEXEL_RECORD", on ? "1" : "0");
    Q_EMIT notifyEventRecordingEnabled(on);
}

void Hook::addPropertyDelegate(const QString &className, const QStringList &properties)
{
    Inspector::self()->addPropertyDelegate(className, properties);
}

void Hook::setUniqueProperty(const QString &className, const QString &property)
{
    Inspector::self()->setUniqueProperty(className, property);
}

void Hook::setExtensionCode(const QString &code, const QString &language)
{
    Inspector::self()->setExtensionCode(code, language);
}

void Hook::setMouseTracking(const QString &className, bool on)
{
    Inspector::self()->setMouseTracking(className, on);
}

void Hook::setRecordMouseDrag(const QString &className, bool on)
{
    Inspector::self()->setRecordMouseDrag(className, on);
}

void Hook::setAllowEventCompression(const QString &className, bool on)
{
    Inspector::self()->setAllowKeyEventCompression(className, on);
}

void Hook::setRecorderFilter(const QString &filterKey, const QString &pattern)
{
    Inspector::self()->setRecorderFilter(filterKey, pattern);
}

QString Hook::getLastError()
{
    return Inspector::self()->lastError();
}

void Hook::enableEventCompression(const QString &eventType, bool on)
{
    d_func()->eventCompression.insert(eventType, on);
}

void Hook::setDisableEventCompression()
{
    d_func()->eventCompression.insert(QStringLiteral("*"), false);
}

bool Hook::eventCompressionEnabled(const QString &eventType) const
{
    const QMap<QString, bool> &map = d_func()->eventCompression;
    const auto found = map.constFind(eventType);
    return found != map.cend() ? found.value() : map.value(QStringLiteral("*"));
}

std::shared_ptr<Screen> Hook::screen() const
{
    return d_func()->screen;
}

void Hook::setScreen(std::shared_ptr<Screen> screen)
{
    d_func()->screen = std::move(screen);
}

int Hook::numClasses()
{
    return Inspector::self()->numClasses();
}

int Hook::numNamespaces()
{
    return Inspector::self()->numNamespaces();
}

qint64 Hook::getUsedMemory() const
{
    return m_process ? m_process->usedMemory() : -1;
}

qint64 Hook::getTotalTime() const
{
    return m_process ? m_process->totalTime() : -1;
}

int Hook::getPID() const
{
    return m_process ? m_process->processId() : -1;
}

QString Hook::getOSName() const
{
    return m_process ? m_process->osName() : QString();
}

QString Hook::getCWD() const
{
    return m_process ? m_process->workingDirectory() : QString();
}

QString Hook::readStdout() const
{
    return m_process ? m_process->readStdout() : QString();
}

QString Hook::readStderr() const
{
    return m_process ? m_process->readStderr() : QString();
}

} // namespace Wexel
