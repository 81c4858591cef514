#pragma once

#include <algorithm>

// The hook's counted array: exactly count() default-constructed entries on
// the heap. Copies are deep.
template<typename T>
class FVector
{
public:
    FVector() = default;
    explicit FVector(int count) { resize(count); }
    FVector(const FVector &other) { assign(other); }
    FVector &operator=(const FVector &other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    ~FVector() { delete[] m_data; }

    // A new array of n entries holding the first min(count(), n) old ones.
    void resize(int n)
    {
        if (n < 0)
            n = 0;
        T *data = n ? new T[n] : nullptr;
        std::copy(m_data, m_data + std::min(m_count, n), data);
        delete[] m_data;
        m_data = data;
        m_count = n;
    }

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    T &operator[](int i) { return m_data[i]; }
    const T &operator[](int i) const { return m_data[i]; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }

private:
    void assign(const FVector &other)
    {
        T *data = other.m_count ? new T[other.m_count] : nullptr;
        std::copy(other.m_data, other.m_data + other.m_count, data);
        delete[] m_data;
        m_data = data;
        m_count = other.m_count;
    }

    T *m_data = nullptr;
    int m_count = 0;
};
