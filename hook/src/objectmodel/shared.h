#pragma once

namespace Wexel {

// An intrusively counted object. The count is plain: objects live on the GUI
// thread only.
class Shared
{
public:
    Shared() = default;
    Shared(const Shared &) : m_count(0) {}
    Shared &operator=(const Shared &) { return *this; }
    virtual ~Shared() = default;

    void ref() { ++m_count; }
    void deref()
    {
        if (--m_count == 0)
            delete this;
    }
    int refCount() const { return m_count; }

private:
    int m_count = 0;
};

template<typename T>
class SharedPtr
{
public:
    SharedPtr() = default;
    SharedPtr(T *object) : m_object(object)
    {
        if (m_object)
            m_object->ref();
    }
    SharedPtr(const SharedPtr &other) : SharedPtr(other.m_object) {}
    template<typename U>
    SharedPtr(const SharedPtr<U> &other) : SharedPtr(other.data()) {}
    ~SharedPtr()
    {
        if (m_object)
            m_object->deref();
    }
    // The new object is taken before the old one is released, so that a
    // handle assigned to itself stays valid.
    SharedPtr &operator=(const SharedPtr &other)
    {
        T *old = m_object;
        m_object = other.m_object;
        if (m_object)
            m_object->ref();
        if (old)
            old->deref();
        return *this;
    }

    bool operator!() const { return !m_object; }
    explicit operator bool() const { return m_object; }
    T *operator->() const { return m_object; }
    T &operator*() const { return *m_object; }
    T *data() const { return m_object; }
    bool operator==(const SharedPtr &other) const { return m_object == other.m_object; }
    bool operator!=(const SharedPtr &other) const { return m_object != other.m_object; }

private:
    T *m_object = nullptr;
};

} // namespace Wexel
