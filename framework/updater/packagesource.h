#ifndef TAVLO_PACKAGESOURCE_H
#define TAVLO_PACKAGESOURCE_H

#include <QtCore/QHashFunctions>
#include <QtCore/QUrl>

namespace Tavlo {

// One source of repository descriptions; the update finder reads
// "<url>/Updates.xml" below it.
struct PackageSource
{
    PackageSource() = default;
    PackageSource(const QUrl &u, int p, bool postLoad = false)
        : url(u), priority(p), postLoadComponentScript(postLoad)
    {}

    QUrl url;
    int priority = -1;
    bool postLoadComponentScript = false;
};

inline bool operator==(const PackageSource &lhs, const PackageSource &rhs)
{
    return lhs.url == rhs.url && lhs.priority == rhs.priority;
}

inline bool operator!=(const PackageSource &lhs, const PackageSource &rhs)
{
    return !(lhs == rhs);
}

inline size_t qHash(const PackageSource &source, size_t seed = 0) noexcept
{
    return qHash(source.url, seed) ^ size_t(qsizetype(source.priority));
}

} // namespace Tavlo

#endif // TAVLO_PACKAGESOURCE_H
