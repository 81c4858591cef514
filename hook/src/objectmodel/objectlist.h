#pragma once

#include "shared.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Wexel {

class Object;

// The argument and result list of every script call. Element access checks
// the index and throws std::out_of_range.
class ObjectList
{
public:
    using Handle = SharedPtr<Object>;
    using iterator = std::vector<Handle>::iterator;
    using const_iterator = std::vector<Handle>::const_iterator;

    ObjectList() = default;
    ObjectList(std::initializer_list<Handle> handles) : m_handles(handles) {}

    int size() const { return int(m_handles.size()); }
    bool empty() const { return m_handles.empty(); }
    void reserve(int n) { m_handles.reserve(n < 0 ? 0 : std::size_t(n)); }
    void push_back(const Handle &handle) { m_handles.push_back(handle); }
    ObjectList &operator<<(const Handle &handle)
    {
        m_handles.push_back(handle);
        return *this;
    }
    iterator insert(iterator pos, const Handle &handle) { return m_handles.insert(pos, handle); }
    iterator erase(iterator pos) { return m_handles.erase(pos); }
    void pop_back() { m_handles.pop_back(); }
    void clear() { m_handles.clear(); }

    iterator begin() { return m_handles.begin(); }
    iterator end() { return m_handles.end(); }
    const_iterator begin() const { return m_handles.begin(); }
    const_iterator end() const { return m_handles.end(); }

    Handle &operator[](int i) { return m_handles.at(std::size_t(checked(i))); }
    const Handle &operator[](int i) const { return m_handles.at(std::size_t(checked(i))); }
    Handle &at(int i) { return m_handles.at(std::size_t(checked(i))); }
    const Handle &at(int i) const { return m_handles.at(std::size_t(checked(i))); }

private:
    // A negative index must not wrap round to a huge one that happens to fit.
    static long long checked(int i) { return i < 0 ? -1LL : i; }

    std::vector<Handle> m_handles;
};

} // namespace Wexel
