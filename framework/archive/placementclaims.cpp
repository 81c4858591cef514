#include "placementclaims.h"

#include <QtCore/QMutexLocker>

namespace Tavlo {

Q_GLOBAL_STATIC(PlacementClaims, globalPlacementClaims)

PlacementClaims *PlacementClaims::globalObject()
{
    return globalPlacementClaims();
}

PlacementClaims::Run::Run(PlacementClaims *claims)
    : m_claims(claims)
{
    if (!m_claims)
        return;
    QMutexLocker locker(&m_claims->m_mutex);
    ++m_claims->m_runs;
}

PlacementClaims::Run::~Run()
{
    if (!m_claims)
        return;
    QMutexLocker locker(&m_claims->m_mutex);
    if (--m_claims->m_runs == 0)
        m_claims->m_owners.clear();
}

bool PlacementClaims::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_runs > 0;
}

void PlacementClaims::claim(const QString &path, const QString &owner)
{
    QMutexLocker locker(&m_mutex);
    if (m_runs == 0 || owner.isEmpty() || path.isEmpty())
        return;
    // The first owner keeps the path; a second one is refused when it
    // clears the place.
    m_owners.emplace(path, owner);
}

QString PlacementClaims::clearUnlessClaimed(const QString &path, const QString &owner,
                                            const std::function<void()> &clear)
{
    QMutexLocker locker(&m_mutex);
    if (m_runs > 0 && !owner.isEmpty()) {
        const QString other = otherOwner(path, owner);
        if (!other.isEmpty())
            return other;
    }
    clear();
    return QString();
}

QString PlacementClaims::otherOwner(const QString &path, const QString &owner) const
{
    const auto exact = m_owners.find(path);
    if (exact != m_owners.end() && exact->second != owner)
        return exact->second;
    const QString prefix = path + QLatin1Char('/');
    for (auto it = m_owners.lower_bound(prefix); it != m_owners.end() && it->first.startsWith(prefix); ++it) {
        if (it->second != owner)
            return it->second;
    }
    return QString();
}

} // namespace Tavlo
