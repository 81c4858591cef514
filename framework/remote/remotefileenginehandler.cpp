#include "remotefileenginehandler.h"

#include "remoteclient.h"
#include "remotefileengine.h"

#include <QtCore/QRegularExpression>

#include <memory>

namespace Tavlo {

bool RemoteFileEngineHandler::isForwardable(const QString &fileName)
{
    static const QRegularExpression urlLike(QLatin1String("^[a-z0-9]*://.*$"));
    return !fileName.isEmpty() && !fileName.startsWith(QLatin1Char(':'))
        && !urlLike.match(fileName).hasMatch();
}

QAbstractFileEngine *RemoteFileEngineHandler::create(const QString &fileName) const
{
    if (!RemoteClient::instance().isActive())
        return nullptr;
    if (!isForwardable(fileName))
        return nullptr;
    // Connecting must not come back here for a name of its own.
    static thread_local bool creating = false;
    if (creating)
        return nullptr;
    creating = true;
    auto engine = std::make_unique<RemoteFileEngine>();
    engine->setFileName(fileName);
    creating = false;
    if (!engine->isConnectedToServer())
        return nullptr;
    return engine.release();
}

} // namespace Tavlo
