#pragma once

// GUI objects for tests: FakeGUIObject<Interfaces...> offers exactly the
// listed interfaces and records the ids it was asked for; the interface
// fakes record what they were called with.

#include "extension.h"
#include "guiobject.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <initializer_list>
#include <list>
#include <vector>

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

// Methods described by a list; each call is kept as "name(arg, arg)" and
// answered with the set return value.
struct FakeMethods : Wexel::MethodInterface
{
    std::vector<MethodDescriptor> described;
    ReturnValue answer;
    QStringList calls;

    void addMethod(const char *name, int returnKind, std::initializer_list<int> argumentKinds, bool returns = true)
    {
        MethodDescriptor d;
        d.hasReturnValue = returns;
        d.returnKind = returnKind;
        d.name = Wexel::IString(name);
        int n = 0;
        for (int kind : argumentKinds) {
            const QByteArray argument = "a" + QByteArray::number(n++);
            d.arguments.push_back({kind, Wexel::IString(argument.constData())});
        }
        described.push_back(d);
    }
    int numMethods() const override { return int(described.size()); }
    MethodDescriptor method(int index) const override { return described.at(size_t(index)); }
    ReturnValue invoke(int index, const std::vector<Wexel::IString> &arguments) override
    {
        QStringList texts;
        for (const Wexel::IString &a : arguments)
            texts << QString::fromUtf8(a.utf8());
        calls << QString::fromUtf8(described.at(size_t(index)).name.utf8()) + QLatin1Char('(')
                     + texts.join(QLatin1String(", ")) + QLatin1Char(')');
        return answer;
    }
};

// Named properties of given kinds and texts.
struct FakeProperties : Wexel::PropertyInterface
{
    std::list<Property> declared;
    QMap<QByteArray, QByteArray> values;

    void addProperty(int kind, const char *name, const char *value)
    {
        declared.push_back({kind, name});
        values.insert(name, value);
    }
    std::list<Property> properties() const override { return declared; }
    Wexel::IString property(const std::string &name) const override
    {
        return Wexel::IString(values.value(QByteArray::fromStdString(name)).constData());
    }
};

struct FakeNamespace : Wexel::NamespaceInterface
{
    QByteArray name;
    Wexel::IString nameSpace() const override { return Wexel::IString(name.constData()); }
};

struct FakeSplitter : Wexel::SplitterInterface
{
    int at = 0;
    int direction = Horizontal;
    int position() const override { return at; }
    int orientation() const override { return direction; }
};

// A place in a tree of GUI objects the test wires up; the parent is not
// held, so a tree frees itself.
struct FakeTraversal : Wexel::TraversalInterface
{
    Wexel::GUIObject *up = nullptr;
    std::list<Wexel::GUIObjectPtr> below;
    Wexel::GUIObjectPtr parent() const override { return Wexel::GUIObjectPtr(up); }
    std::list<Wexel::GUIObjectPtr> children() const override { return below; }
};
