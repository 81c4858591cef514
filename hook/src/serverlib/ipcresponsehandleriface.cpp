#include "ipcresponsehandleriface.h"

#include <QtCore/QtDebug>

namespace Wexel {

IPCResponseHandlerIface::~IPCResponseHandlerIface() = default;

void IPCResponseHandlerIface::handleSend(quint32, const QString &, const ArgumentList &)
{
}

void IPCResponseHandlerIface::handleBroadcast(quint32, const QString &, const ArgumentList &)
{
}

QVariant IPCResponseHandlerIface::handleCall(quint32, const QString &, const ArgumentList &)
{
    return QVariant();
}

void IPCResponseHandlerIface::handleError(const QString &text)
{
    qWarning("%s", text.toLocal8Bit().constData());
}

bool IPCResponseHandlerIface::callRequest(quint32, int, const QString &, const ArgumentList &)
{
    return false;
}

void IPCResponseHandlerIface::connectionClosed()
{
}

void IPCResponseHandlerIface::handleCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                                         ResponseListener<ArgumentList> *listener)
{
    listener->success(ArgumentList{ handleCall(peer, name, arguments) });
}

} // namespace Wexel
