#include "adminrights.h"

#include "adminauthorization.h"
#include "remoteclient.h"
#include "remotefileenginehandler.h"
#include "remotefilereplacer.h"

namespace Tavlo {

namespace AdminRights {

bool processHasAdminRights()
{
    return AdminAuthorization::hasAdminRights();
}

void initClient(const QString &socketName, const QString &key, Protocol::Mode mode,
                bool authorizationFallbackDisabled)
{
    RemoteClient &client = RemoteClient::instance();
    client.init(socketName, key, mode, Protocol::StartAs::SuperUser);
    client.setAuthorizationFallbackDisabled(authorizationFallbackDisabled);
}

bool isClientActive()
{
    return RemoteClient::instance().isActive();
}

void setClientActive(bool active)
{
    RemoteClient::instance().setActive(active);
}

void destroyClient()
{
    RemoteClient::destroy();
}

namespace {

RemoteFileReplacer g_replacer;

} // namespace

RemoteFileEngineHandler *createFileEngineHandler()
{
    // Files that are written whole and then put in place go the same way.
    CommittedFile::setRoute(&g_replacer);
    return new RemoteFileEngineHandler;
}

void destroyFileEngineHandler(RemoteFileEngineHandler *handler)
{
    delete handler;
}

} // namespace AdminRights

} // namespace Tavlo
