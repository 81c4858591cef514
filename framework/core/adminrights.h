#ifndef TAVLO_ADMINRIGHTS_H
#define TAVLO_ADMINRIGHTS_H

#include <QtCore/QString>

namespace Tavlo {

namespace Protocol {
enum class Mode;
} // namespace Protocol

class RemoteFileEngineHandler;

// The core's one door to the elevated-rights client and file engine, so
// that the core's own code reads the same whichever client it talks to.
namespace AdminRights {

bool processHasAdminRights();

void initClient(const QString &socketName, const QString &key, Protocol::Mode mode,
                bool authorizationFallbackDisabled);
bool isClientActive();
void setClientActive(bool active);
void destroyClient();

RemoteFileEngineHandler *createFileEngineHandler();
void destroyFileEngineHandler(RemoteFileEngineHandler *handler);

} // namespace AdminRights

} // namespace Tavlo

#endif // TAVLO_ADMINRIGHTS_H
