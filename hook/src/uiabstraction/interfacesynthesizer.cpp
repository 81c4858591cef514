#include "interfacesynthesizer.h"

namespace Wexel {

namespace {
InterfaceSynthesizer::Builder s_builder = nullptr;
}

InterfaceSynthesizer::~InterfaceSynthesizer()
{
    for (GUIObjectInterface *made : m_made)
        delete made;
}

GUIObjectInterface *InterfaceSynthesizer::synthesizeInterface(GUIObjectPtr object, int id)
{
    if (GUIObjectInterface *own = object->getInterface(id))
        return own;
    GUIObjectInterface *made = doSynthesizeInterface(object, id);
    if (made)
        m_made.push_back(made);
    return made;
}

void InterfaceSynthesizer::setBuilder(Builder builder)
{
    s_builder = builder;
}

GUIObjectInterface *InterfaceSynthesizer::doSynthesizeInterface(GUIObjectPtr object, int id)
{
    return s_builder ? s_builder(object, id) : nullptr;
}

} // namespace Wexel
