#ifndef WEXEL_TCPCONNECTIONLISTENER_H
#define WEXEL_TCPCONNECTIONLISTENER_H

#include <vector>

namespace Wexel {

// What a TCPConnection tells its listener. Each call is the connection's last
// step, so a listener may queue, detach the socket or delete the connection
// from inside any of them.
class TCPConnectionListener
{
public:
    virtual void dataAvailable(const std::vector<char> &data) = 0;
    // The write queue has drained.
    virtual void dataWritten() = 0;
    virtual void connectionClosed() = 0;

protected:
    ~TCPConnectionListener() = default;
};

} // namespace Wexel

#endif // WEXEL_TCPCONNECTIONLISTENER_H
