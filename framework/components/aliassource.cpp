#include "aliassource.h"

namespace Tavlo {

AliasSource::AliasSource(SourceFileFormat format, const QString &fileName, int priority)
    : format(format)
    , fileName(fileName)
    , priority(priority)
{
}

bool operator==(const AliasSource &lhs, const AliasSource &rhs)
{
    return lhs.fileName == rhs.fileName && lhs.priority == rhs.priority
        && lhs.format == rhs.format;
}

bool operator!=(const AliasSource &lhs, const AliasSource &rhs)
{
    return !(lhs == rhs);
}

size_t qHash(const AliasSource &source, size_t seed) noexcept
{
    return qHash(source.fileName, seed) ^ size_t(qint64(source.priority));
}

} // namespace Tavlo
