#pragma once

#include "guiobject.h"

namespace Wexel {

// A value handle on a GUI object whose operations ask the object for the
// one interface they need and answer neutrally without it.
class GUIObjectProxy
{
public:
    GUIObjectProxy() = default;
    explicit GUIObjectProxy(const GUIObjectPtr &object) : m_object(object) {}

    explicit operator bool() const { return bool(m_object); }
    GUIObject *object() const { return m_object.object(); }
    GUIObjectPtr guiObject() const { return m_object; }

    const char *type() const;
    std::list<PropertyInterface::Property> properties() const;
    IString property(const std::string &name) const;
    GUIObjectProxy getContainerObject() const;
    GUIObjectProxy getLeftObject() const;
    GUIObjectProxy getAboveObject() const;
    // Same extension, same type name, and this object's identity says so.
    bool sameAs(const GUIObjectProxy &other) const;

private:
    template<typename T>
    T *interface() const
    {
        return m_object ? dynamic_cast<T *>(m_object->getInterface(T::Id)) : nullptr;
    }

    GUIObjectPtr m_object;
};

} // namespace Wexel
