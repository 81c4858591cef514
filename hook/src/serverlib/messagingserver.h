#ifndef WEXEL_MESSAGINGSERVER_H
#define WEXEL_MESSAGINGSERVER_H

#include "socketaddress.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Wexel {

class AsyncMessageChannel;

// A source of channels.
class MessagingServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(MessagingServer)

public:
    explicit MessagingServer(QObject *parent = nullptr);
    ~MessagingServer() override;

    virtual bool listen(const SocketAddress &address) = 0;

Q_SIGNALS:
    void newChannel(Wexel::AsyncMessageChannel *channel);
    void channelRejected(Wexel::AsyncMessageChannel *channel, QString reason);
    void serverFailed(int errorCode, QString message);
};

} // namespace Wexel

#endif // WEXEL_MESSAGINGSERVER_H
