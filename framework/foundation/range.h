#ifndef TAVLO_RANGE_H
#define TAVLO_RANGE_H

#include <QtCore/QtGlobal>

// A half-open byte range. Kept as start and end in memory; stored on a device
// as start and length.
template <typename T>
class Range
{
public:
    static Range<T> fromStartEnd(T start, T end)
    {
        Range<T> r;
        r.m_start = start;
        r.m_end = end;
        return r;
    }

    static Range<T> fromStartLength(T start, T length)
    {
        return fromStartEnd(start, start + length);
    }

    Range<T> shifted(T offset) const
    {
        return fromStartEnd(m_start + offset, m_end + offset);
    }

    T start() const { return m_start; }
    T end() const { return m_end; }
    T length() const { return m_end - m_start; }

    bool operator==(const Range<T> &other) const
    {
        return m_start == other.m_start && m_end == other.m_end;
    }
    bool operator!=(const Range<T> &other) const { return !(*this == other); }

private:
    T m_start = 0;
    T m_end = 0;
};

#endif // TAVLO_RANGE_H
