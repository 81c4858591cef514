#pragma once

// Script objects over plain QObject trees, for the lookup tests and its
// benchmark: an object's name is its objectName, and the top-level delegate
// answers for the null object with a list of roots.

#include "objectname.h"
#include "testclasses.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace TestModel {

inline QObject *qobjectOf(SharedPtr<Object> object)
{
    return object ? static_cast<QObject *>(object->data()) : nullptr;
}

// An object's dynamic property "class", when set, names its script class.
inline SharedPtr<Object> wrapQObject(QObject *object, const Class *cls)
{
    if (!object)
        return SharedPtr<Object>();
    const QVariant own = object->property("class");
    if (own.isValid())
        cls = Inspector::self()->type(own.toString());
    return SharedPtr<Object>(new Object(object, cls, ObjectAttribute::Pointer()));
}

// A property the multi-property names of the tests can ask for: "name" is
// the objectName, anything else a dynamic property.
inline QString qobjectProperty(const QObject *object, const QString &key)
{
    if (key == QLatin1String("name"))
        return object->objectName();
    return object->property(key.toLatin1().constData()).toString();
}

// The children of one node class.
class QObjectChildren : public ObjectHierarchyDelegate
{
public:
    explicit QObjectChildren(const Class *cls) : ObjectHierarchyDelegate(cls->className()), m_class(cls) {}

    int numChildren(SharedPtr<Object> object) override
    {
        QObject *o = qobjectOf(object);
        return o ? int(o->children().size()) : 0;
    }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override
    {
        QObject *o = qobjectOf(object);
        return o ? wrapQObject(o->children().value(i), m_class) : SharedPtr<Object>();
    }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        ++childByNameCalls;
        QObject *o = qobjectOf(object);
        return o ? wrapQObject(o->findChild<QObject *>(name, Qt::FindDirectChildrenOnly), m_class)
                 : SharedPtr<Object>();
    }
    QString name(SharedPtr<Object> object) override
    {
        QObject *o = qobjectOf(object);
        return o ? o->objectName() : QString();
    }
    QString qualifiedName(SharedPtr<Object> object) override { return name(object); }
    int wrapperType() override { return 7; }

    int childByNameCalls = 0;

private:
    const Class *m_class;
};

// Top-level objects of one tree; multi-property names are matched against
// every object of it, the occurrence-th full match counting, and near
// misses are reported to the inspector.
class QObjectTopLevel : public ObjectHierarchyDelegate
{
public:
    QObjectTopLevel(const QString &registeredName, const Class *cls)
        : ObjectHierarchyDelegate(registeredName), m_class(cls) {}

    int numChildren(SharedPtr<Object> object) override { return object ? 0 : int(tops.size()); }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override
    {
        return object ? SharedPtr<Object>() : wrapQObject(tops.value(i), m_class);
    }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        ++childByNameCalls;
        if (object)
            return SharedPtr<Object>();
        for (QObject *top : tops) {
            if (top->objectName() == name)
                return wrapQObject(top, m_class);
        }
        return SharedPtr<Object>();
    }
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override
    {
        asked.append(name.qualifiedName());
        if (object || !name.isMultiProperty())
            return SharedPtr<Object>();
        int remaining = name.occurrenceValue();
        if (remaining < 1)
            return SharedPtr<Object>();
        for (QObject *top : tops) {
            if (QObject *found = match(top, name, remaining))
                return wrapQObject(found, m_class);
        }
        return SharedPtr<Object>();
    }
    QString name(SharedPtr<Object> object) override
    {
        QObject *o = qobjectOf(object);
        return o ? o->objectName() : QString();
    }
    QString qualifiedName(SharedPtr<Object> object) override { return name(object); }
    int wrapperType() override { return 7; }

    QList<QObject *> tops;
    QList<QString> asked;
    int childByNameCalls = 0;

private:
    QObject *match(QObject *object, const ObjectName &name, int &remaining)
    {
        QList<QString> failed;
        PropertyMap candidate;
        const PropertyMap &properties = name.properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (it.key() == QLatin1String("occurrence"))
                continue;
            const QString actual = property ? property(object, it.key()) : qobjectProperty(object, it.key());
            candidate.insert(it.key(), PropertyValue(actual, PropertyValue::Exact, PropertyValue::TextValue));
            if (!it.value().matches(actual))
                failed.append(it.key());
        }
        if (failed.isEmpty() && --remaining == 0)
            return object;
        if (!failed.isEmpty() && failed.size() < candidate.size())
            Inspector::self()->setUnmatchedProperties(qualifiedNameFromProperties(candidate), failed);
        for (QObject *c : object->children()) {
            if (QObject *found = match(c, name, remaining))
                return found;
        }
        return nullptr;
    }

public:
    // Reads a property of a candidate; qobjectProperty when not set.
    std::function<QString(QObject *, const QString &)> property;

private:
    const Class *m_class;
};

} // namespace TestModel
