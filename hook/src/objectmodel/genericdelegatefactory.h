#pragma once

#include "class.h"

#include <cstdio>
#include <map>

namespace Wexel {

// Delegates of one kind by class, found for a class or its nearest
// registered ancestor. The first registration for a class stays. Neither
// the map nor the delegates are ever freed.
template<typename D>
class GenericDelegateFactory
{
public:
    void registerDelegate(const D *delegate, const Class *cls)
    {
        if (!m_delegates)
            m_delegates = new std::map<const Class *, const D *>;
        if (m_delegates->count(cls)) {
            std::fprintf(stderr, "Duplicated delegate registration for class %s\n",
                         cls->className().toLocal8Bit().constData());
            return;
        }
        m_delegates->emplace(cls, delegate);
    }

    const D *delegateForClass(const Class *cls) const
    {
        if (!m_delegates || !cls)
            return nullptr;
        const D *best = nullptr;
        int bestDepth = -1;
        for (const auto &entry : *m_delegates) {
            const int depth = cls->inheritanceDepth(entry.first);
            if (depth >= 0 && (bestDepth < 0 || depth < bestDepth)) {
                bestDepth = depth;
                best = entry.second;
            }
        }
        return best;
    }

private:
    std::map<const Class *, const D *> *m_delegates = nullptr;
};

} // namespace Wexel
