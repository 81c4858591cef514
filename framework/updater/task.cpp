#include "task.h"

#include "globals.h"

#include <QtCore/QDebug>

namespace LumoUpdater {

Task::Task(const QString &name, int capabilities, QObject *parent)
    : QObject(parent)
    , m_capabilities(capabilities)
    , m_name(name)
{
}

Task::~Task() = default;

QString Task::name() const { return m_name; }
int Task::capabilities() const { return m_capabilities; }
int Task::error() const { return m_error; }
QString Task::errorString() const { return m_errorString; }
bool Task::isRunning() const { return m_running; }
bool Task::isFinished() const { return m_finished; }
bool Task::isPaused() const { return m_paused; }
bool Task::isStopped() const { return m_stopped; }
int Task::progressPercent() const { return m_progressPercent; }
QString Task::progressText() const { return m_progressText; }
bool Task::autoDelete() const { return m_autoDelete; }
void Task::setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

void Task::run()
{
    if (m_running) {
        qCDebug(Tavlo::lcInstallerInstallLog) << "Trying to start an already started task";
        return;
    }
    // A task that reported done may run again; only a stopped one is refused.
    if (m_stopped) {
        qCDebug(Tavlo::lcInstallerInstallLog) << "Trying to start a finished or canceled task";
        return;
    }
    m_running = true;
    m_finished = false;
    emit started();
    reportProgress(0, tr("%1 started").arg(m_name));
    doRun();
}

// The refusals that stop() and pause() share, in their order.
bool Task::mayChangeState(Capability needed, int code, const QString &refusal,
                          const QString &action)
{
    if (!(m_capabilities & needed)) {
        reportError(code, refusal);
        return false;
    }
    if (!m_running) {
        qCDebug(Tavlo::lcInstallerInstallLog).noquote()
            << QStringLiteral("Trying to %1 an unstarted task").arg(action);
        return false;
    }
    if (m_finished || m_stopped) {
        qCDebug(Tavlo::lcInstallerInstallLog).noquote()
            << QStringLiteral("Trying to %1 a finished or canceled task").arg(action);
        return false;
    }
    return true;
}

void Task::stop()
{
    if (!mayChangeState(Stoppable, 4, tr("%1 cannot be stopped").arg(m_name), QStringLiteral("stop")))
        return;
    m_stopped = doStop();
    if (!m_stopped) {
        reportError(4, tr("Cannot stop task %1").arg(m_name));
        return;
    }
    m_running = false;
    m_finished = false;
    emit stopped();
    if (m_autoDelete)
        deleteLater();
}

void Task::pause()
{
    if (!mayChangeState(Pausable, 2, tr("%1 cannot be paused").arg(m_name), QStringLiteral("pause")))
        return;
    m_paused = doPause();
    if (!m_paused) {
        reportError(2, tr("Cannot pause task %1").arg(m_name));
        return;
    }
    m_running = true;
    m_finished = false;
    m_stopped = false;
    emit paused();
}

void Task::resume()
{
    if (!m_paused) {
        qCDebug(Tavlo::lcInstallerInstallLog) << "Trying to resume an unpaused task";
        return;
    }
    if (!doResume()) {
        reportError(3, tr("Cannot resume task %1").arg(m_name));
        return;
    }
    m_running = true;
    m_finished = false;
    m_paused = false;
    m_stopped = false;
    emit resumed();
}

void Task::reportProgress(int percent, const QString &text)
{
    if (m_progressPercent == percent)
        return;
    m_progressPercent = percent;
    m_progressText = text;
    emit progressValue(percent);
    emit progressText(text);
}

void Task::reportError(int code, const QString &text)
{
    m_error = code;
    m_errorString = text;
    emit error(code, text);
    if (m_autoDelete)
        deleteLater();
}

void Task::reportError(const QString &text)
{
    reportError(5, text);
}

void Task::reportDone()
{
    reportProgress(100, tr("%1 done").arg(m_name));
    m_error = 0;
    m_running = false;
    m_finished = true;
    m_paused = false;
    m_stopped = false;
    m_errorString.clear();
    emit finished();
    if (m_autoDelete)
        deleteLater();
}

} // namespace LumoUpdater
