#pragma once

#include "istring.h"
#include "log.h"
#include "rgbcolor.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace Wexel {

class Extension;
class ObjectQuery;

// The base of every ability a GUI object offers; the object owns what it
// hands out.
class GUIObjectInterface
{
public:
    virtual ~GUIObjectInterface() = default;
};

// A GUI element that is no QObject, such as an item an extension makes. Its
// abilities are interfaces found by id. Its memory comes from the extension
// environment, so an extension and the hook may free each other's objects.
class GUIObject
{
public:
    GUIObject() = default;
    virtual ~GUIObject() = default;
    GUIObject(const GUIObject &) = delete;
    GUIObject &operator=(const GUIObject &) = delete;

    virtual const Extension *extension() const { return nullptr; }
    virtual const char *type() const = 0;
    virtual GUIObjectInterface *getInterface(int id) { (void)id; return nullptr; }

    void ref() { ++m_references; }
    void deref()
    {
        if (--m_references == 0)
            delete this;
    }

    static void *operator new(std::size_t size) { return currentEnv()->allocateMemory(size); }
    static void operator delete(void *memory) { currentEnv()->freeMemory(memory); }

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

// The object's interface of T's id; null for no object or none.
template<typename T>
T *iface_cast(GUIObject *object)
{
    return object ? dynamic_cast<T *>(object->getInterface(T::Id)) : nullptr;
}

template<typename T>
T *iface_cast(const GUIObjectPtr &object)
{
    return iface_cast<T>(object.object());
}

// Interface 10001: the object's place in its tree.
class TraversalInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10001;
    virtual GUIObjectPtr parent() const = 0;
    virtual std::list<GUIObjectPtr> children() const = 0;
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
    // A property text that means the property has no value.
    static IString UndefinedPropertyValue() { return IString("__wexel__undefined__property__value__"); }
};

// Interface 10003: the object's rectangle.
class GeometryInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10003;
    virtual void rect(int *x, int *y, int *width, int *height) const = 0;
    int x() const { return part(0); }
    int y() const { return part(1); }
    int width() const { return part(2); }
    int height() const { return part(3); }

private:
    int part(int index) const
    {
        int values[4] = {-1, -1, -1, -1};
        rect(&values[0], &values[1], &values[2], &values[3]);
        return values[index];
    }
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

// Interface 10005: acting on the object; points are object-relative.
class InteractionInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10005;
    virtual bool focus() const { return true; }
    virtual bool click(int x, int y, int modifiers, int button) const = 0;
    virtual bool doubleclick(int x, int y, int modifiers, int button) const
    {
        (void)x, (void)y, (void)modifiers, (void)button;
        return false;
    }
    virtual bool setValue(int value) const { (void)value; return false; }
    virtual bool expand() const { return false; }
    virtual bool collapse() const { return false; }
    virtual bool drag(int x, int y, GUIObjectPtr target, int targetX, int targetY) const
    {
        (void)x, (void)y, (void)target, (void)targetX, (void)targetY;
        return false;
    }
    virtual bool ensureVisible(int x, int y) const { (void)x, (void)y; return true; }
};

// Interface 10006: methods scripts may call.
class MethodInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10006;
    enum Type { Text = 0, Integer = 1, Boolean = 2, Object = 3 };
    struct ArgumentDescriptor
    {
        int kind = Text;
        IString name;
    };
    struct MethodDescriptor
    {
        bool hasReturnValue = false;
        int returnKind = Text;
        IString name;
        std::list<ArgumentDescriptor> arguments;
    };
    struct ReturnValue
    {
        int kind = Object;
        std::string text;
        bool boolean = false;
        int integer = 0;
        GUIObjectPtr object;

        static ReturnValue nothing() { return ReturnValue(); }
    };
    virtual int numMethods() const = 0;
    virtual MethodDescriptor method(int index) const = 0;
    virtual ReturnValue invoke(int index, const std::vector<IString> &arguments) = 0;
};

// Interface 10007: the toolkit's own handle of the object.
class NativeObjectInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10007;
    virtual void *handle() const = 0;
};

// Interface 10008: whether another object is this one.
class IdentityInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10008;
    virtual bool sameObjectAs(GUIObjectPtr other) const = 0;
};

// Interface 10009: whether the object takes input now.
class ReadynessInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10009;
    virtual bool isObjectReady() const = 0;
};

// Interface 10012: items the object holds.
class ItemContainerInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10012;
    virtual GUIObjectPtr findContainedItem(ObjectQuery *query) = 0;
    virtual int itemCount() = 0;
};

// Interface 10014: the object's own faster lookups.
class ObjectLookupInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10014;
    virtual bool canContainObjectType(const IString &type) = 0;
    virtual bool hasOptimizedLookupFor(ObjectQuery *query) = 0;
    virtual GUIObjectPtr performOptimizedLookup(ObjectQuery *query) = 0;
};

// Interface 10015: the script namespace the object's class goes in.
class NamespaceInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10015;
    virtual IString nameSpace() const = 0;
};

// Interface 10016: a table's cells as the user sees them.
class TableInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10016;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual std::string text(int row, int column) const = 0;
    virtual RgbColor backgroundColor(int row, int column) const = 0;
};

// Interface 10017: the table a cell belongs to.
class TableCellInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10017;
    // Empty when there is none.
    virtual GUIObjectPtr parentTable() const = 0;
};

// Interface 10018: a splitter handle's place.
class SplitterInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 10018;
    enum Orientation { Horizontal = 1, Vertical = 2 };
    virtual int position() const = 0;
    virtual int orientation() const = 0;
};

} // namespace Wexel
