#pragma once

#include "guiobject.h"

#include <vector>

namespace Wexel {

// Finds one interface of a GUI object: the object's own, else one built
// for it, which the synthesizer owns and deletes when it goes.
class InterfaceSynthesizer
{
public:
    InterfaceSynthesizer() = default;
    ~InterfaceSynthesizer();
    InterfaceSynthesizer(const InterfaceSynthesizer &) = delete;
    InterfaceSynthesizer &operator=(const InterfaceSynthesizer &) = delete;

    // The object must not be empty.
    GUIObjectInterface *synthesizeInterface(GUIObjectPtr object, int id);

    // What can be built for an object that lacks the interface; nothing yet.
    // Tests replace it to see the synthesizer's ownership.
    using Builder = GUIObjectInterface *(*)(GUIObjectPtr object, int id);
    static void setBuilder(Builder builder);

private:
    static GUIObjectInterface *doSynthesizeInterface(GUIObjectPtr object, int id);

    std::vector<GUIObjectInterface *> m_made;
};

template<typename T>
T *synth_iface(InterfaceSynthesizer &synthesizer, const GUIObjectPtr &object)
{
    if (!object)
        return nullptr;
    return dynamic_cast<T *>(synthesizer.synthesizeInterface(object, T::Id));
}

} // namespace Wexel
