#include "hostrequestlimits.h"

#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

namespace Tavlo {

HostRequestSlot::~HostRequestSlot()
{
    if (m_limits)
        m_limits->release(*this);
}

// Made on whichever downloader's thread asks first; it belongs to the
// application's, which outlives them.
HostRequestLimits::HostRequestLimits()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

HostRequestLimits &HostRequestLimits::instance()
{
    static HostRequestLimits limits;
    return limits;
}

QString HostRequestLimits::hostOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(port);
}

std::unique_ptr<HostRequestSlot> HostRequestLimits::take(const QString &host, Host &state)
{
    std::unique_ptr<HostRequestSlot> slot(new HostRequestSlot);
    slot->m_limits = this;
    slot->m_host = host;
    slot->m_othersAtStart = state.running;
    slot->m_startsAtStart = ++state.starts;
    slot->m_limitAtStart = state.limit;
    ++state.running;
    return slot;
}

std::unique_ptr<HostRequestSlot> HostRequestLimits::acquire(const QUrl &url)
{
    const QString host = hostOf(url);
    QMutexLocker lock(&m_mutex);
    return take(host, m_hosts[host]);
}

std::unique_ptr<HostRequestSlot> HostRequestLimits::tryAcquire(const QUrl &url)
{
    const QString host = hostOf(url);
    QMutexLocker lock(&m_mutex);
    Host &state = m_hosts[host];
    if (state.running >= state.limit)
        return nullptr;
    return take(host, state);
}

bool HostRequestLimits::refuse(const HostRequestSlot &slot)
{
    QMutexLocker lock(&m_mutex);
    Host &state = m_hosts[slot.m_host];
    // The requests that were at the server when this one went out, and the
    // ones that went out after it while it waited for its answer.
    const quint64 startedSince = state.starts - slot.m_startsAtStart;
    if (slot.m_othersAtStart == 0 && startedSince == 0)
        return false;
    if (slot.m_limitAtStart > state.limit)
        return true;
    // What the server was serving of ours: at least the requests that were
    // there when this one went out, or the ones still there now, and this.
    const int atOnce = qMax(2, qMax(slot.m_othersAtStart, state.running - 1) + 1);
    const int lowered = qMax(1, qMin(state.limit, atOnce) - 1);
    if (lowered < state.limit) {
        state.limit = lowered;
        const QString host = slot.m_host;
        lock.unlock();
        qCInfo(lcServer).noquote() << QString::fromLatin1("%1 refused a request while %2 others were "
            "running: from now on it gets at most %3 at a time.")
            .arg(host).arg(atOnce - 1).arg(lowered);
    }
    return true;
}

void HostRequestLimits::release(const HostRequestSlot &slot)
{
    bool bounded = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_hosts.find(slot.m_host);
        if (it == m_hosts.end())
            return;
        it->running = qMax(0, it->running - 1);
        bounded = it->limit != Unbounded;
    }
    if (bounded)
        emit placeFreed();
}

int HostRequestLimits::limit(const QUrl &url) const
{
    QMutexLocker lock(&m_mutex);
    return m_hosts.value(hostOf(url)).limit;
}

void HostRequestLimits::clear()
{
    QMutexLocker lock(&m_mutex);
    for (Host &state : m_hosts) {
        state.limit = Unbounded;
    }
}

} // namespace Tavlo
