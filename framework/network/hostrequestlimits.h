#ifndef TAVLO_HOSTREQUESTLIMITS_H
#define TAVLO_HOSTREQUESTLIMITS_H

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <limits>
#include <memory>

namespace Tavlo {

class HostRequestLimits;

// One request of this process at one server, from when it is sent until it
// ends. Letting it go frees its place.
class HostRequestSlot
{
    Q_DISABLE_COPY(HostRequestSlot)

public:
    ~HostRequestSlot();

private:
    friend class HostRequestLimits;
    HostRequestSlot() = default;

    HostRequestLimits *m_limits = nullptr;
    QString m_host;
    // What the server was serving of ours when this request went out.
    int m_othersAtStart = 0;
    quint64 m_startsAtStart = 0;
    int m_limitAtStart = 0;
};

// How many requests this process keeps at once at each server (scheme, host
// and port). A server has no bound until it refuses a request (503 or 429)
// while others of ours were at it: it then gets fewer at once than it was
// serving, for the rest of the run. Used from every downloader's thread.
class HostRequestLimits : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HostRequestLimits)

public:
    static constexpr int Unbounded = std::numeric_limits<int>::max();

    static HostRequestLimits &instance();

    // A place for a request of url, whatever the bound: a transfer that is
    // already under way (a redirect, a broken connection) goes on.
    std::unique_ptr<HostRequestSlot> acquire(const QUrl &url);
    // A place for a new request of url; none while its server is at its bound.
    std::unique_ptr<HostRequestSlot> tryAcquire(const QUrl &url);

    // The server refused the slot's request. True when other requests of
    // ours were at it meanwhile: its bound is lowered (unless a refusal of
    // a request sent at the same bound lowered it already), and the file
    // may be asked for again once a place is free. False when the request
    // was alone: the server refuses this process altogether.
    bool refuse(const HostRequestSlot &slot);

    // The bound of url's server; Unbounded while it has none.
    int limit(const QUrl &url) const;
    // Forgets every bound; for tests.
    void clear();

Q_SIGNALS:
    // A request at a server with a bound ended: a waiting one may go.
    void placeFreed();

private:
    friend class HostRequestSlot;
    HostRequestLimits();

    struct Host
    {
        int running = 0;
        int limit = Unbounded;
        quint64 starts = 0;
    };

    static QString hostOf(const QUrl &url);
    std::unique_ptr<HostRequestSlot> take(const QString &host, Host &state);
    void release(const HostRequestSlot &slot);

    mutable QMutex m_mutex;
    QHash<QString, Host> m_hosts;
};

} // namespace Tavlo

#endif // TAVLO_HOSTREQUESTLIMITS_H
