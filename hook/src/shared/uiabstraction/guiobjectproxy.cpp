#include "guiobjectproxy.h"

#include <cstring>

namespace Wexel {

const char *GUIObjectProxy::type() const
{
    return m_object ? m_object->type() : nullptr;
}

std::list<PropertyInterface::Property> GUIObjectProxy::properties() const
{
    const PropertyInterface *i = interface<PropertyInterface>();
    return i ? i->properties() : std::list<PropertyInterface::Property>();
}

IString GUIObjectProxy::property(const std::string &name) const
{
    const PropertyInterface *i = interface<PropertyInterface>();
    return i ? i->property(name) : IString();
}

GUIObjectProxy GUIObjectProxy::getContainerObject() const
{
    NeighbourhoodInterface *i = interface<NeighbourhoodInterface>();
    return i ? GUIObjectProxy(i->getContainerObject()) : GUIObjectProxy();
}

GUIObjectProxy GUIObjectProxy::getLeftObject() const
{
    NeighbourhoodInterface *i = interface<NeighbourhoodInterface>();
    return i ? GUIObjectProxy(i->getLeftObject()) : GUIObjectProxy();
}

GUIObjectProxy GUIObjectProxy::getAboveObject() const
{
    NeighbourhoodInterface *i = interface<NeighbourhoodInterface>();
    return i ? GUIObjectProxy(i->getAboveObject()) : GUIObjectProxy();
}

bool GUIObjectProxy::sameAs(const GUIObjectProxy &other) const
{
    if (!m_object || !other.m_object)
        return false;
    if (m_object->extension() != other.m_object->extension())
        return false;
    const char *mine = m_object->type();
    const char *theirs = other.m_object->type();
    if (!mine || !theirs || std::strcmp(mine, theirs) != 0)
        return false;
    const IdentityInterface *identity = interface<IdentityInterface>();
    return identity && identity->sameObjectAs(other.m_object);
}

} // namespace Wexel
