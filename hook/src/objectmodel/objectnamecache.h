#pragma once

#include "object.h"
#include "objectname.h"

#include <QMap>

namespace Wexel {

// Real names computed during one qualified-name computation, with the
// objects they denote, so that resolving them again is a map lookup.
class ObjectNameCache
{
public:
    void addEntry(const ObjectName &name, SharedPtr<Object> object);
    SharedPtr<Object> getEntry(const ObjectName &name, bool &found) const;

private:
    // Keyed by the name's text: two names of one text are one key.
    QMap<QString, SharedPtr<Object>> m_entries;
};

// Opens the process's cache for the outermost of nested computations.
class ObjectNameCacheHolder
{
public:
    ObjectNameCacheHolder();
    ~ObjectNameCacheHolder();
    ObjectNameCacheHolder(const ObjectNameCacheHolder &) = delete;
    ObjectNameCacheHolder &operator=(const ObjectNameCacheHolder &) = delete;

    static ObjectNameCache *cache();

private:
    bool m_owner = false;
};

} // namespace Wexel
