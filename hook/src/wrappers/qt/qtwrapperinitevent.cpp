#include "qtwrapperinitevent.h"

#include "loginterface.h"
#include "qtwrapper.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace Wexel {

namespace {

std::atomic<int> s_repostDelay{QtWrapperInitEvent::DefaultRepostDelay};

} // namespace

QtWrapperInitEvent::QtWrapperInitEvent(LogInterface *log)
    : QEvent(QEvent::Type(EventType)), m_log(log)
{
}

QtWrapperInitEvent::~QtWrapperInitEvent()
{
    if (m_received)
        return;
    if (m_log)
        m_log->log(1, "QtWrapperInitEvent deleted too early, starting reposting thread\n");
    (new InitEventPosterThread(m_log))->start(QThread::InheritPriority);
}

void QtWrapperInitEvent::postNewEvent(LogInterface *log)
{
    // Qt drops an event without receiver, which would start the reposting
    // over and over.
    if (QtWrapper::Application *adapter = QtWrapper::Application::self())
        QCoreApplication::postEvent(adapter, new QtWrapperInitEvent(log), Qt::NormalEventPriority);
}

int QtWrapperInitEvent::repostDelay()
{
    return s_repostDelay;
}

void QtWrapperInitEvent::setRepostDelay(int milliseconds)
{
    s_repostDelay = milliseconds;
}

InitEventPosterThread::InitEventPosterThread(LogInterface *log)
    : m_log(log)
{
}

void InitEventPosterThread::run()
{
    QThread::msleep(static_cast<unsigned long>(QtWrapperInitEvent::repostDelay()));
    if (m_log)
        m_log->log(1, "Posting QtWrapperInitEvent once again\n");
    QtWrapperInitEvent::postNewEvent(m_log);
}

} // namespace Wexel
