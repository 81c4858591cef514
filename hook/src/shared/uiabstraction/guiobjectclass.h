#pragma once

#include "guiobject.h"
#include "object.h"

namespace Wexel {

// Script objects of GUI objects hold the GUI object as their data.
class GUIObjectClass
{
public:
    static GUIObjectPtr unwrapGUIObject(SharedPtr<Object> object)
    {
        if (!object || object->isNull())
            return GUIObjectPtr();
        void *data = nullptr;
        object->get(&data);
        return GUIObjectPtr(static_cast<GUIObject *>(data));
    }
};

} // namespace Wexel
