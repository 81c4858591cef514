#ifndef TAVLO_PLACEMENTCLAIMS_H
#define TAVLO_PLACEMENTCLAIMS_H

#include "claimedpathtree.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace Tavlo {

// What the extractions of one installation run have placed, and for which
// owner (a component), so that an entry of one owner never moves aside or
// replaces what another one placed, in whatever order the extractions ran.
// Outside a run nothing is recorded and every place may be cleared.
class PlacementClaims
{
    Q_DISABLE_COPY(PlacementClaims)

public:
    PlacementClaims() = default;

    // Null once the program's static objects are gone.
    static PlacementClaims *globalObject();

    // The claims live while a run is open; they are dropped when the last
    // one closes.
    class Run
    {
        Q_DISABLE_COPY(Run)

    public:
        explicit Run(PlacementClaims *claims = globalObject());
        ~Run();

    private:
        PlacementClaims *m_claims;
    };

    enum class Kind {
        Entry,
        Link,
        // Follows a link that stands at its own path.
        Folder
    };

    bool isRunning() const;
    // What the record of the run's claims holds; it grows with the paths
    // placed until the run closes.
    quint64 bytesHeld() const;
    // Records that owner is about to place an entry of kind at the
    // absolute, clean path. Made before anything of the entry is on disk.
    // Unless the path leads through a link another owner claimed, at a
    // folder above it, at the path itself for a folder, or at one of passed
    // (the links the path was reached through): then nothing is recorded
    // and that owner is returned, with the link's path in linkPath.
    QString claim(const QString &path, const QString &owner, Kind kind = Kind::Entry,
                  const QStringList &passed = QStringList(), QString *linkPath = nullptr);
    // Calls clear with the claims locked, unless another owner claimed path
    // or a path below it: then returns that owner and clear is not called.
    // What clear throws passes through.
    QString clearUnlessClaimed(const QString &path, const QString &owner,
                               const std::function<void()> &clear);

private:
    QString otherOwner(const QString &path, const QString &owner) const;
    // The link at or above path (itself too when withPath) that another
    // owner than owner claimed, as its path; empty when there is none.
    QByteArray otherLink(const QByteArray &path, quint32 owner, bool withPath,
                         quint32 *linkOwner) const;

    mutable QMutex m_mutex;
    int m_runs = 0;
    ClaimedPathTree m_paths;
    // Owners by number, from 1.
    QStringList m_ownerNames;
    QHash<QString, quint32> m_ownerNumbers;
};

} // namespace Tavlo

#endif // TAVLO_PLACEMENTCLAIMS_H
