#include "adminrights.h"

#include <unistd.h>

namespace Tavlo {

namespace AdminRights {

namespace {
// No elevated-rights server in this build: the client never becomes active.
bool sClientActive = false;
}

bool processHasAdminRights()
{
    return ::geteuid() == 0;
}

void initClient(const QString &, const QString &, Protocol::Mode, bool)
{
}

bool isClientActive()
{
    return sClientActive;
}

void setClientActive(bool)
{
    sClientActive = false;
}

void destroyClient()
{
    sClientActive = false;
}

RemoteFileEngineHandler *createFileEngineHandler()
{
    return nullptr;
}

void destroyFileEngineHandler(RemoteFileEngineHandler *)
{
}

} // namespace AdminRights

} // namespace Tavlo
