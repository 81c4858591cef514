#pragma once

#include "guiobject.h"

#include <list>
#include <string>
#include <vector>

namespace Wexel {

// A value handle on a GUI object whose operations ask the object for the
// one interface they need and answer neutrally without it. Interactions
// first ask whether the object is ready and log why they do nothing when
// it is not.
class GUIObjectProxy
{
public:
    GUIObjectProxy() = default;
    explicit GUIObjectProxy(const GUIObjectPtr &object) : m_object(object) {}

    explicit operator bool() const { return bool(m_object); }
    GUIObject *object() const { return m_object.object(); }
    GUIObjectPtr guiObject() const { return m_object; }

    const char *type() const;
    void *handle() const;
    GUIObjectProxy parent() const;
    std::list<GUIObjectProxy> children() const;
    std::list<PropertyInterface::Property> properties() const;
    IString property(const std::string &name) const;
    int x() const;
    int y() const;
    int width() const;
    int height() const;
    void rect(int *x, int *y, int *width, int *height) const;
    GUIObjectProxy getContainerObject() const;
    GUIObjectProxy getLeftObject() const;
    GUIObjectProxy getAboveObject() const;
    bool canContainObjectType(const IString &type) const;
    bool hasOptimizedLookupFor(ObjectQuery *query) const;
    GUIObjectProxy performOptimizedLookup(ObjectQuery *query) const;
    GUIObjectProxy findContainedItem(ObjectQuery *query) const;
    int itemCount() const;

    bool click(int x, int y, int modifiers, int button) const;
    bool doubleclick(int x, int y, int modifiers, int button) const;
    // At the centre of the object's own rectangle, left button.
    bool click() const;
    bool doubleclick() const;
    bool setValue(int value) const;
    bool expand() const;
    bool collapse() const;
    bool focus() const;
    bool ensureVisible(int x, int y) const;
    bool drag(int x, int y, const GUIObjectProxy &target, int targetX, int targetY) const;

    int numMethods() const;
    MethodInterface::MethodDescriptor method(int index) const;
    MethodInterface::ReturnValue invoke(int index, const std::vector<IString> &arguments) const;

    bool isObjectReady() const;
    // Same extension, same type name, and this object's identity says so.
    bool sameAs(const GUIObjectProxy &other) const;

private:
    bool ready() const;
    bool centreClick(bool twice) const;

    GUIObjectPtr m_object;
};

} // namespace Wexel
