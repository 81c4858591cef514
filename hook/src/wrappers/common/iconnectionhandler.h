#ifndef WEXEL_ICONNECTIONHANDLER_H
#define WEXEL_ICONNECTIONHANDLER_H

namespace Wexel {

class TCPConnection;

// Receives the connections a TCPServer accepts, and owns them from then on.
class IConnectionHandler
{
public:
    virtual ~IConnectionHandler() = default;
    virtual void connectionEstablished(TCPConnection *connection) = 0;
};

} // namespace Wexel

#endif // WEXEL_ICONNECTIONHANDLER_H
