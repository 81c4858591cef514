#include "remotefilereplacer.h"

#include "remoteclient.h"
#include "remotefileengine.h"

namespace Tavlo {

bool RemoteFileReplacer::isActive() const
{
    return RemoteClient::instance().isActive();
}

bool RemoteFileReplacer::replace(const QString &from, const QString &to, QString *error)
{
    RemoteFileEngine engine;
    engine.setFileName(from);
    if (engine.renameOverwrite(to))
        return true;
    *error = engine.errorString();
    return false;
}

} // namespace Tavlo
