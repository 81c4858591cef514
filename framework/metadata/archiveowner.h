#ifndef ARCHIVEOWNER_H
#define ARCHIVEOWNER_H

#include "operationowner.h"

#include <QtCore/QString>

namespace Tavlo {

// What the archive download reads of the component whose archives it
// fetches, beyond its values. The component implements it, so that the
// metadata stands below the components.
class ArchiveOwner : public OperationOwner
{
public:
    virtual QString displayName() const = 0;
    virtual QString localTempPath() const = 0;
};

} // namespace Tavlo

#endif // ARCHIVEOWNER_H
