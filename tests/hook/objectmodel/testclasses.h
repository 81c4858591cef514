#pragma once

// Small script classes and delegates for the object-model tests.

#include "argument.h"
#include "castdelegate.h"
#include "class.h"
#include "constructor.h"
#include "conversiondelegate.h"
#include "event.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "objecthierarchydelegate.h"
#include "property.h"

#include <QStringList>

namespace TestModel {

using namespace Wexel;

// A class with named own methods, a fixed super class and optional events.
class TestClass : public Class
{
public:
    TestClass(const QByteArray &name, const Class *super = nullptr, const QStringList &methods = {},
              int events = -1, Namespace *ns = nullptr)
        : Class(name.constData(), ns ? ns : Inspector::self()->globalNamespace(), true),
          m_super(super), m_methodNames(methods)
    {
        setNumConstructors(0);
        setNumMethods(int(methods.size()));
        setNumProperties(0);
        setNumEnums(0);
        if (events >= 0)
            setNumEvents(events);
    }

    void initSuperClass() override { setSuperClass(m_super); }
    Method *createMethod(int index) const override
    {
        const int own = index - superClassOffset(MethodOffset);
        return new Method(this, Argument(), m_methodNames.value(own), Signature(), false, index);
    }
    Event *createEvent(int index) const override
    {
        return new Event(this, QStringLiteral("e%1").arg(index), Signature(), false, index);
    }

private:
    const Class *m_super;
    QStringList m_methodNames;
};

// Answers every conversion with fixed values.
class FixedConversion : public ConversionDelegate
{
public:
    FixedConversion(const QString &className, const QString &text, int bits = String)
        : ConversionDelegate(className), m_text(text), m_bits(bits) {}
    int supportedConversions() override { return m_bits; }
    QString toString(SharedPtr<Object>) override { return m_text; }
    int toInteger(SharedPtr<Object>) override { return m_text.size(); }
    void fromInteger(int value, SharedPtr<Object>) override { lastInteger = value; }

    int lastInteger = 0;

private:
    QString m_text;
    int m_bits;
};

// A tree of objects given by the test: each object's children by data pointer.
class ListHierarchy : public ObjectHierarchyDelegate
{
public:
    explicit ListHierarchy(const QString &className) : ObjectHierarchyDelegate(className) {}

    int numChildren(SharedPtr<Object> object) override { return int(kids(object).size()); }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override { return kids(object).value(i); }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        for (const SharedPtr<Object> &c : kids(object)) {
            if (c && c->name() == name)
                return c;
        }
        return SharedPtr<Object>();
    }
    QString name(SharedPtr<Object> object) override { return names.value(object ? object->data() : nullptr); }
    QString qualifiedName(SharedPtr<Object> object) override { return name(object); }
    int wrapperType() override { return 7; }

    QHash<void *, QList<SharedPtr<Object>>> tree;
    QHash<void *, QString> names;

private:
    QList<SharedPtr<Object>> kids(SharedPtr<Object> object) { return tree.value(object ? object->data() : nullptr); }
};

} // namespace TestModel
