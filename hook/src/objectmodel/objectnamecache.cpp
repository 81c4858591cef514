#include "objectnamecache.h"

namespace Wexel {

namespace {
ObjectNameCache *current = nullptr;
}

void ObjectNameCache::addEntry(const ObjectName &name, SharedPtr<Object> object)
{
    m_entries.insert(name.qualifiedName(), object);
}

SharedPtr<Object> ObjectNameCache::getEntry(const ObjectName &name, bool &found) const
{
    const auto it = m_entries.constFind(name.qualifiedName());
    found = it != m_entries.cend();
    return found ? it.value() : SharedPtr<Object>();
}

ObjectNameCacheHolder::ObjectNameCacheHolder()
{
    if (!current) {
        current = new ObjectNameCache;
        m_owner = true;
    }
}

ObjectNameCacheHolder::~ObjectNameCacheHolder()
{
    if (m_owner) {
        delete current;
        current = nullptr;
    }
}

ObjectNameCache *ObjectNameCacheHolder::cache()
{
    return current;
}

} // namespace Wexel
