#pragma once

#include "istring.h"

#include <list>
#include <string>

namespace Wexel {

// The base of every ability a GUI object offers; the object owns what it
// hands out.
class GUIObjectInterface
{
public:
    virtual ~GUIObjectInterface() = default;
};

// A GUI element that is no QObject, such as an item an extension makes. Its
// abilities are interfaces found by id.
class GUIObject
{
public:
    GUIObject() = default;
    virtual ~GUIObject() = default;
    GUIObject(const GUIObject &) = delete;
    GUIObject &operator=(const GUIObject &) = delete;

    virtual const void *extension() const { return nullptr; }
    virtual const char *type() const = 0;
    virtual GUIObjectInterface *getInterface(int id) { (void)id; return nullptr; }

    void ref() { ++m_references; }
    void deref()
    {
        if (--m_references == 0)
            delete this;
    }

private:
    int m_references = 0;
};

// A counted pointer to a GUI object; the last one deletes it.
class GUIObjectPtr
{
public:
    GUIObjectPtr() = default;
    GUIObjectPtr(GUIObject *object) : m_object(object) { acquire(); }
    GUIObjectPtr(const GUIObjectPtr &other) : m_object(other.m_object) { acquire(); }
    GUIObjectPtr &operator=(const GUIObjectPtr &other)
    {
        GUIObject *old = m_object;
        m_object = other.m_object;
        acquire();
        if (old)
            old->deref();
        return *this;
    }
    ~GUIObjectPtr()
    {
        if (m_object)
            m_object->deref();
    }

    explicit operator bool() const { return m_object != nullptr; }
    GUIObject *object() const { return m_object; }
    GUIObject *operator->() const { return m_object; }

private:
    void acquire()
    {
        if (m_object)
            m_object->ref();
    }

    GUIObject *m_object = nullptr;
};

// Interface 10002: the object's named properties and their texts.
class PropertyInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10002;
    struct Property
    {
        int kind = 0;
        std::string name;
    };
    virtual std::list<Property> properties() const = 0;
    virtual IString property(const std::string &name) const = 0;
};

// Interface 10004: the objects around this one.
class NeighbourhoodInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10004;
    virtual GUIObjectPtr getContainerObject() = 0;
    virtual GUIObjectPtr getLeftObject() = 0;
    virtual GUIObjectPtr getAboveObject() = 0;
};

// Interface 10008: whether another object is this one.
class IdentityInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10008;
    virtual bool sameObjectAs(GUIObjectPtr other) const = 0;
};

} // namespace Wexel
