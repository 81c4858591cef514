#include "abstractmetadatacore.h"

namespace Tavlo {

QString AbstractMetadataCore::checkableName(const QString &name)
{
    if (!name.contains(u':') && name.contains(u'-'))
        return name + u':';
    return name;
}

} // namespace Tavlo
