#ifndef WEXEL_IPCRESPONSEHANDLERIFACE_H
#define WEXEL_IPCRESPONSEHANDLERIFACE_H

#include "functioncallresult.h"
#include "ipcmessage.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Wexel {

// Receives everything that reaches a runner endpoint. Every operation has a
// default, so a handler overrides only what it serves.
class IPCResponseHandlerIface
{
public:
    virtual ~IPCResponseHandlerIface();

    virtual void handleSend(quint32 peer, const QString &name, const ArgumentList &arguments);
    virtual void handleBroadcast(quint32 peer, const QString &name, const ArgumentList &arguments);
    virtual QVariant handleCall(quint32 peer, const QString &name, const ArgumentList &arguments);
    virtual void handleError(const QString &text);
    // True takes the call: the handler answers it later through callReply().
    virtual bool callRequest(quint32 peer, int id, const QString &name, const ArgumentList &arguments);
    virtual void connectionClosed();
    // The listener is answered exactly once; by default with the one value
    // of the synchronous handleCall().
    virtual void handleCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                            ResponseListener<ArgumentList> *listener);
};

} // namespace Wexel

#endif // WEXEL_IPCRESPONSEHANDLERIFACE_H
