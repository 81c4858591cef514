#ifndef TAVLO_PLACEMENTCLAIMS_H
#define TAVLO_PLACEMENTCLAIMS_H

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>
#include <map>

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

    bool isRunning() const;
    // Records that owner is about to place an entry at the absolute, clean
    // path. Made before anything of the entry is on disk.
    void claim(const QString &path, const QString &owner);
    // Calls clear with the claims locked, unless another owner claimed path
    // or a path below it: then returns that owner and clear is not called.
    // What clear throws passes through.
    QString clearUnlessClaimed(const QString &path, const QString &owner,
                               const std::function<void()> &clear);

private:
    QString otherOwner(const QString &path, const QString &owner) const;

    mutable QMutex m_mutex;
    int m_runs = 0;
    // Sorted, so that the paths below one follow each other.
    std::map<QString, QString> m_owners;
};

} // namespace Tavlo

#endif // TAVLO_PLACEMENTCLAIMS_H
