#include "stablenamescope.h"

namespace Wexel {

namespace {
quint64 current = 0;
quint64 last = 0;
}

StableNamesScope::StableNamesScope()
{
    if (!current) {
        current = ++last;
        m_owner = true;
    }
}

StableNamesScope::~StableNamesScope()
{
    if (m_owner)
        current = 0;
}

void StableNamesScope::renew()
{
    if (current)
        current = ++last;
}

quint64 StableNamesScope::generation()
{
    return current;
}

} // namespace Wexel
