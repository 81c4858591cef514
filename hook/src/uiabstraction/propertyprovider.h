#pragma once

#include "guiobject.h"
#include "object.h"

#include <QtCore/QString>

#include <utility>
#include <vector>

namespace Wexel {

class Class;
class Property;

// A run of the properties of one GUI-object class, numbered from 0 within
// the run.
class PropertyProvider
{
public:
    explicit PropertyProvider(const Class *cls) : m_class(cls) {}
    virtual ~PropertyProvider() = default;
    PropertyProvider(const PropertyProvider &) = delete;
    PropertyProvider &operator=(const PropertyProvider &) = delete;

    const Class *wexelClass() const { return m_class; }
    virtual int numProperties() const = 0;
    // The property's index is local + offset.
    virtual Property *createProperty(int local, int offset) const = 0;
    virtual SharedPtr<Object> getProperty(int local, GUIObject *object, const Class *type) const = 0;

private:
    const Class *m_class;
};

// Properties whose values come as texts and are read by their class: int,
// bool, DateTime, else text. The undefined value gives a null object.
class PrimitivePropertyProvider : public PropertyProvider
{
public:
    using PropertyList = std::vector<std::pair<QString, const Class *>>;

    PrimitivePropertyProvider(const Class *cls, const PropertyList &properties)
        : PropertyProvider(cls), m_properties(properties) {}

    int numProperties() const override { return int(m_properties.size()); }
    Property *createProperty(int local, int offset) const override;
    SharedPtr<Object> getProperty(int local, GUIObject *object, const Class *type) const override;
    virtual IString getPropertyValue(GUIObject *object, const QString &name) const = 0;

protected:
    PropertyList m_properties;
};

// "type": the object's type name.
class TypePropertyProvider : public PrimitivePropertyProvider
{
public:
    explicit TypePropertyProvider(const Class *cls);
    IString getPropertyValue(GUIObject *object, const QString &name) const override;
};

// The properties the first object listed, in its order.
class DefaultPropertyProvider : public PrimitivePropertyProvider
{
public:
    DefaultPropertyProvider(const Class *cls, const GUIObjectPtr &object);
    IString getPropertyValue(GUIObject *object, const QString &name) const override;
};

// "nativeObject": the typed native object behind the GUI object, or the
// null "undefined" object.
class NativeObjectPropertyProvider : public PropertyProvider
{
public:
    NativeObjectPropertyProvider(const Class *cls, const Class *nativeBase)
        : PropertyProvider(cls), m_nativeBase(nativeBase) {}
    int numProperties() const override { return 1; }
    Property *createProperty(int local, int offset) const override;
    SharedPtr<Object> getProperty(int local, GUIObject *object, const Class *type) const override;

private:
    const Class *m_nativeBase;
};

// "position" and "orientation" of a splitter handle.
class SplitterPropertyProvider : public PrimitivePropertyProvider
{
public:
    explicit SplitterPropertyProvider(const Class *cls);
    IString getPropertyValue(GUIObject *object, const QString &name) const override;
};

} // namespace Wexel
