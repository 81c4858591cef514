#ifndef TAVLO_KEEPALIVEOBJECT_H
#define TAVLO_KEEPALIVEOBJECT_H

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QLocalSocket;
class QTimer;
QT_END_NAMESPACE

namespace Tavlo {

// Lives on the client's keep-alive thread and touches the server's socket at
// every tick, so that a production server does not end itself while in use.
// It ticks at least six times within the server's idle time.
class KeepAliveObject : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KeepAliveObject)

public:
    static constexpr int IntervalMs = 5000;

    KeepAliveObject() = default;

    static int interval();

public Q_SLOTS:
    void start();

private:
    QTimer *m_timer = nullptr;
    QLocalSocket *m_socket = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_KEEPALIVEOBJECT_H
