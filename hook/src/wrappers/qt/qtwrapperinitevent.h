#ifndef WEXEL_QTWRAPPERINITEVENT_H
#define WEXEL_QTWRAPPERINITEVENT_H

#include <QtCore/QEvent>
#include <QtCore/QThread>

namespace Wexel {

class LogInterface;

// Starts the adapter's registration and connection once the event loop
// turns. Qt may drop the event unreceived, for instance while the
// receiver's thread has no loop yet; then a new one follows after 3 s.
class QtWrapperInitEvent : public QEvent
{
public:
    static constexpr int EventType = 9001;
    static constexpr int DefaultRepostDelay = 3000;

    explicit QtWrapperInitEvent(LogInterface *log);
    ~QtWrapperInitEvent() override;
    QtWrapperInitEvent(const QtWrapperInitEvent &) = delete;
    QtWrapperInitEvent &operator=(const QtWrapperInitEvent &) = delete;

    // To the adapter, with normal priority.
    static void postNewEvent(LogInterface *log);
    // The wait before a dropped event's successor, in milliseconds.
    static int repostDelay();
    static void setRepostDelay(int milliseconds);
    void markAsReceived() { m_received = true; }
    bool received() const { return m_received; }
    LogInterface *log() const { return m_log; }

private:
    LogInterface *m_log;
    bool m_received = false;
};

// Sleeps, then posts a new start event. Never deleted: it may still be
// sleeping when the process ends.
class InitEventPosterThread : public QThread
{
    Q_OBJECT

public:
    explicit InitEventPosterThread(LogInterface *log);

protected:
    void run() override;

private:
    LogInterface *m_log;
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPERINITEVENT_H
