/*
 * Writes pending settings out first, then adds the group and other read bits to those already set.
 */
#include "permissionsettings.h"

#include <QtCore/QFile>

namespace Tavlo {

PermissionSettings::~PermissionSettings()
{
    const QString name = fileName();
    if (name.isEmpty())
        return;
    sync();
    QFile::setPermissions(name, QFile::permissions(name) | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace Tavlo
