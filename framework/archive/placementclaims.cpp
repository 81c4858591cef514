/*
 * Keeps one record, behind one mutex, of which owner placed which path while a Run is open.
 * claim() comes before an entry is placed and clearUnlessClaimed() before a place is emptied; both
 * return an empty string for "go ahead" and the other owner's name for a refusal. The path tree
 * stores owners as numbers, which m_ownerNames turns back into names.
 */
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
    // Runs may overlap: with two open, the first to close takes the count from 2 to 1 and the
    // claims stay. Paths, names and numbers go together, since the numbers in the tree index the
    // names.
    if (--m_claims->m_runs == 0) {
        m_claims->m_paths.clear();
        m_claims->m_ownerNames.clear();
        m_claims->m_ownerNumbers.clear();
    }
}

bool PlacementClaims::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_runs > 0;
}

quint64 PlacementClaims::bytesHeld() const
{
    QMutexLocker locker(&m_mutex);
    return m_paths.bytesHeld();
}

QString PlacementClaims::claim(const QString &path, const QString &owner, Kind kind,
                              const QStringList &passed, QString *linkPath)
{
    QMutexLocker locker(&m_mutex);
    if (m_runs == 0 || owner.isEmpty() || path.isEmpty())
        return QString();
    quint32 number = m_ownerNumbers.value(owner);
    if (number == 0) {
        // Numbers start at 1 because value() gives 0 for an unknown owner; owner n stands at index
        // n - 1.
        m_ownerNames.append(owner);
        number = quint32(m_ownerNames.size());
        m_ownerNumbers.insert(owner, number);
    }
    const QByteArray bytes = path.toUtf8();
    quint32 linkOwner = 0;
    QByteArray link = otherLink(bytes, number, kind == Kind::Folder, &linkOwner);
    for (qsizetype i = 0; link.isEmpty() && i < passed.size(); ++i)
        link = otherLink(passed.at(i).toUtf8(), number, true, &linkOwner);
    if (!link.isEmpty()) {
        if (linkPath)
            *linkPath = QString::fromUtf8(link);
        return m_ownerNames.at(qsizetype(linkOwner) - 1);
    }
    // The first owner keeps the path; a second one is refused when it
    // clears the place.
    m_paths.claim(bytes, number, kind == Kind::Link);
    return QString();
}

QByteArray PlacementClaims::otherLink(const QByteArray &path, quint32 owner, bool withPath,
                                      quint32 *linkOwner) const
{
    QByteArray found;
    m_paths.walk(path, [&](quint32 node, qsizetype length) {
        // No slash from length on means the whole path is reached. For "/opt/a/b" the prefix of
        // length 6 is checked, while length 8 ends the walk unless withPath is set.
        if (!withPath && path.indexOf('/', length) < 0)
            return false;
        if (m_paths.isLink(node) && m_paths.owner(node) != owner) {
            *linkOwner = m_paths.owner(node);
            found = path.left(length);
            return false;
        }
        return true;
    });
    return found;
}

QString PlacementClaims::clearUnlessClaimed(const QString &path, const QString &owner,
                                            const std::function<void()> &clear)
{
    // Held through clear(), so that no claim can come between the check and the removal. clear
    // must not call back into this object, as the mutex is not recursive.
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
    const quint32 node = m_paths.find(path.toUtf8());
    if (node == ClaimedPathTree::NoNode)
        return QString();
    // 0 for an owner that claimed nothing: every claim is another's then.
    const quint32 number = m_ownerNumbers.value(owner);
    // A place that is unclaimed or the asker's own is still refused when someone else's claim lies
    // below it.
    quint32 other = m_paths.owner(node);
    if (other == 0 || other == number)
        other = m_paths.otherOwnerBelow(node, number);
    return other == 0 ? QString() : m_ownerNames.at(qsizetype(other) - 1);
}

} // namespace Tavlo
