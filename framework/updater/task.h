#ifndef LUMOUPDATER_TASK_H
#define LUMOUPDATER_TASK_H

#include <QtCore/QObject>
#include <QtCore/QString>

namespace LumoUpdater {

// A named piece of long-running work with its own state flags, progress and
// error report; concrete tasks implement the four do* operations.
class Task : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Task)

public:
    enum Capability {
        Pausable = 1,
        Stoppable = 2
    };

    explicit Task(const QString &name, int capabilities, QObject *parent = nullptr);
    ~Task() override;

    QString name() const;
    int capabilities() const;
    int error() const;
    QString errorString() const;
    bool isRunning() const;
    bool isFinished() const;
    bool isPaused() const;
    bool isStopped() const;
    int progressPercent() const;
    QString progressText() const;
    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);

Q_SIGNALS:
    void error(int code, const QString &errorText);
    void progressValue(int percent);
    void progressText(const QString &progressText);
    void started();
    void paused();
    void resumed();
    void stopped();
    void finished();

public Q_SLOTS:
    void run();
    void stop();
    void pause();
    void resume();

protected:
    virtual void doRun() = 0;
    virtual bool doStop() = 0;
    virtual bool doPause() = 0;
    virtual bool doResume() = 0;

    void reportProgress(int percent, const QString &text);
    void reportError(int code, const QString &text);
    void reportError(const QString &text);
    void reportDone();

private:
    bool mayChangeState(Capability needed, int code, const QString &refusal, const QString &action);

    int m_capabilities;
    QString m_name;
    int m_error = 0;
    QString m_errorString;
    bool m_running = false;
    bool m_finished = false;
    bool m_paused = false;
    bool m_stopped = false;
    int m_progressPercent = 0;
    QString m_progressText;
    bool m_autoDelete = true;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_TASK_H
