#pragma once

// GUI objects for tests: FakeGUIObject<Interfaces...> offers exactly the
// listed interfaces and records the ids it was asked for; the interface
// fakes record what they were called with.

#include "extension.h"
#include "guiobject.h"

#include <QtCore/QStringList>

// How many fake objects were destroyed so far.
inline int &fakeObjectsDestroyed()
{
    static int count = 0;
    return count;
}

template<typename... Interfaces>
class FakeGUIObject : public Wexel::GUIObject, public Interfaces...
{
public:
    explicit FakeGUIObject(const char *type = "FakeItem", const Wexel::Extension *extension = nullptr)
        : m_type(type), m_extension(extension)
    {
    }
    ~FakeGUIObject() override { ++fakeObjectsDestroyed(); }

    const Wexel::Extension *extension() const override { return m_extension; }
    const char *type() const override { return m_type; }
    Wexel::GUIObjectInterface *getInterface(int id) override
    {
        asked << id;
        Wexel::GUIObjectInterface *found = nullptr;
        ((id == Interfaces::Id ? (found = static_cast<Interfaces *>(this)) : found), ...);
        return found;
    }

    QList<int> asked;

private:
    const char *m_type;
    const Wexel::Extension *m_extension;
};

struct FakeGeometry : Wexel::GeometryInterface
{
    int rx = 0, ry = 0, rw = 5, rh = 3;
    void rect(int *x, int *y, int *width, int *height) const override
    {
        *x = rx;
        *y = ry;
        *width = rw;
        *height = rh;
    }
};

struct FakeInteraction : Wexel::InteractionInterface
{
    mutable QStringList calls;
    bool click(int x, int y, int modifiers, int button) const override
    {
        calls << QStringLiteral("click %1 %2 %3 %4").arg(x).arg(y).arg(modifiers).arg(button);
        return true;
    }
    bool doubleclick(int x, int y, int modifiers, int button) const override
    {
        calls << QStringLiteral("doubleclick %1 %2 %3 %4").arg(x).arg(y).arg(modifiers).arg(button);
        return true;
    }
    bool ensureVisible(int x, int y) const override
    {
        calls << QStringLiteral("ensureVisible %1 %2").arg(x).arg(y);
        return false;
    }
};

struct FakeNotReady : Wexel::ReadynessInterface
{
    bool isObjectReady() const override { return false; }
};

struct FakeIdentity : Wexel::IdentityInterface
{
    bool sameObjectAs(Wexel::GUIObjectPtr) const override { return true; }
};
