/*
 * Fills a map from install action to resource icon once, in the constructor, and answers look-ups
 * from it; the shared instance is made by the first call of instance().
 */
#include "iconcache.h"

#include <QtCore/QGlobalStatic>

namespace Tavlo {

namespace {

Q_GLOBAL_STATIC(IconCache, globalIconCache)

} // namespace

IconCache::IconCache()
{
    m_icons.insert(ComponentModelHelper::Install, QIcon(QStringLiteral(":/install.png")));
    m_icons.insert(ComponentModelHelper::Uninstall, QIcon(QStringLiteral(":/uninstall.png")));
    m_icons.insert(ComponentModelHelper::KeepInstalled, QIcon(QStringLiteral(":/keepinstalled.png")));
    m_icons.insert(ComponentModelHelper::KeepUninstalled,
                   QIcon(QStringLiteral(":/keepuninstalled.png")));
}

IconCache *IconCache::instance()
{
    return globalIconCache();
}

QIcon IconCache::icon(ComponentModelHelper::InstallAction action) const
{
    // An action without an entry gives a null QIcon.
    return m_icons.value(action);
}

} // namespace Tavlo
