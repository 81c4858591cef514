#ifndef TAVLO_ICONCACHE_H
#define TAVLO_ICONCACHE_H

#include "componentmodelhelper.h"

#include <QtCore/QMap>
#include <QtGui/QIcon>

namespace Tavlo {

// The icons of the install actions that the component model shows; one per
// process, made on first use.
class IconCache
{
public:
    IconCache();

    static IconCache *instance();
    QIcon icon(ComponentModelHelper::InstallAction action) const;

private:
    QMap<ComponentModelHelper::InstallAction, QIcon> m_icons;
};

} // namespace Tavlo

#endif // TAVLO_ICONCACHE_H
