#pragma once

#include <algorithm>
#include <initializer_list>
#include <list>

// The hook's list: a doubly linked list whose positions stay valid while
// other elements are inserted or removed, walked from front to back.
template<typename T>
class FList : public std::list<T>
{
public:
    using Base = std::list<T>;
    using Base::Base;
    using Iterator = typename Base::iterator;
    using ConstIterator = typename Base::const_iterator;

    Iterator append(const T &value) { return Base::insert(Base::end(), value); }
    Iterator prepend(const T &value) { return Base::insert(Base::begin(), value); }
    // Inserts before pos; the new element's position.
    Iterator insert(Iterator pos, const T &value) { return Base::insert(pos, value); }
    // The position after the removed element.
    Iterator remove(Iterator pos) { return Base::erase(pos); }

    // The last element equal to value, or end().
    Iterator findRev(const T &value)
    {
        auto found = std::find(Base::rbegin(), Base::rend(), value);
        return found == Base::rend() ? Base::end() : std::prev(found.base());
    }
    ConstIterator findRev(const T &value) const
    {
        auto found = std::find(Base::rbegin(), Base::rend(), value);
        return found == Base::rend() ? Base::end() : std::prev(found.base());
    }

    T &last() { return Base::back(); }
    const T &last() const { return Base::back(); }
    T &first() { return Base::front(); }
    const T &first() const { return Base::front(); }
    bool isEmpty() const { return Base::empty(); }
    int count() const { return int(Base::size()); }
};

template<typename T>
using FListIterator = typename FList<T>::Iterator;
template<typename T>
using FListConstIterator = typename FList<T>::ConstIterator;
