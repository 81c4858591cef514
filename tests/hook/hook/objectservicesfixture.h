#ifndef TAVLO_TESTS_OBJECTSERVICESFIXTURE_H
#define TAVLO_TESTS_OBJECTSERVICESFIXTURE_H

// A small tree of script objects that the inspector lists as its top-level
// objects, and a wrapper that claims them, for the hook's lookup, spy and
// highlight services. Call ServicesModel::install() before the inspector is
// first asked for objects: it reads its top-level delegates once.

#include "class.h"
#include "conversiondelegate.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "nullwrapper.h"
#include "objecthierarchydelegate.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

namespace ServicesModel {

using namespace Wexel;

// One object of the tree; a null text is an object without a string form.
struct Node
{
    QString name;
    QString qualified;
    QString text;
    QList<Node *> children;
};

inline QList<Node *> &tops()
{
    static QList<Node *> list;
    return list;
}

class WidgetClass : public Class
{
public:
    WidgetClass() : Class("SvWidget", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
};

inline const Class *widgetClass();

inline SharedPtr<Object> wrap(Node *node)
{
    return widgetClass()->wrap(node, ObjectAttribute::Pointer());
}

inline Node *nodeOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<Node *>(object->data()) : nullptr;
}

class WidgetTree : public ObjectHierarchyDelegate
{
public:
    WidgetTree() : ObjectHierarchyDelegate(QStringLiteral("SvWidget")) {}
    int numChildren(SharedPtr<Object> object) override { return nodeOf(object) ? int(nodeOf(object)->children.size()) : 0; }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override
    {
        Node *node = nodeOf(object);
        return node && i >= 0 && i < node->children.size() ? wrap(node->children.at(i)) : SharedPtr<Object>();
    }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        if (Node *node = nodeOf(object)) {
            for (Node *c : node->children) {
                if (c->name == name)
                    return wrap(c);
            }
        }
        return SharedPtr<Object>();
    }
    QString name(SharedPtr<Object> object) override { return nodeOf(object) ? nodeOf(object)->name : QString(); }
    QString qualifiedName(SharedPtr<Object> object) override
    {
        return nodeOf(object) ? nodeOf(object)->qualified : QString();
    }
    // The Qt toolkit's kind, so that snapshots take the nodes.
    int wrapperType() override { return 5; }
};

class WidgetText : public ConversionDelegate
{
public:
    WidgetText() : ConversionDelegate(QStringLiteral("SvWidget")) {}
    int supportedConversions() override { return String; }
    QString toString(SharedPtr<Object> object) override { return nodeOf(object) ? nodeOf(object)->text : QString(); }
};

class TopLevel : public ObjectHierarchyDelegate
{
public:
    TopLevel() : ObjectHierarchyDelegate(QStringLiteral("Wexel::ToplevelQt")) {}
    int numChildren(SharedPtr<Object> object) override { return object ? 0 : int(tops().size()); }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override
    {
        return !object && i >= 0 && i < tops().size() ? wrap(tops().at(i)) : SharedPtr<Object>();
    }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        if (!object) {
            for (Node *top : tops()) {
                if (top->name == name)
                    return wrap(top);
            }
        }
        return SharedPtr<Object>();
    }
    QString name(SharedPtr<Object>) override { return QString(); }
    QString qualifiedName(SharedPtr<Object>) override { return QString(); }
    int wrapperType() override { return 0; }
};

inline const Class *widgetClass()
{
    static const Class *cls = [] {
        auto *made = new WidgetClass;
        new WidgetTree;
        new WidgetText;
        return made;
    }();
    return cls;
}

inline void install()
{
    widgetClass();
    static TopLevel *top = new TopLevel;
    Q_UNUSED(top)
}

// Claims the tree's objects. Readiness answers the queued reasons of a
// node one per check, then ready; what else reaches it is kept in calls.
class Wrapper : public TestSupport::NullWrapper
{
public:
    QString name() const override { return QStringLiteral("Qt"); }
    bool handlesObject(SharedPtr<Object> object) const override
    {
        return object && object->type() == widgetClass() && !unclaimed.contains(nodeOf(object));
    }
    FunctionCallResult<void> checkObjectReady(SharedPtr<Object> object) override
    {
        QStringList &queued = reasons[nodeOf(object)];
        return FunctionCallResult<void>::error(queued.isEmpty() ? QString() : queued.takeFirst());
    }
    FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object, const QString &item) override
    {
        if (item == QLatin1String("missing"))
            return FunctionCallResult<SharedPtr<Object>>::error(QStringLiteral("No item 'missing'"));
        return FunctionCallResult<SharedPtr<Object>>::success(object);
    }
    FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object, int row, int) override
    {
        if (row < 0)
            return FunctionCallResult<SharedPtr<Object>>::error(QStringLiteral("No row %1").arg(row));
        return FunctionCallResult<SharedPtr<Object>>::success(object);
    }
    QString getExistingRealName(SharedPtr<Object> object, const QString &name) override
    {
        return realNames.contains(nodeOf(object)) ? realNames.value(nodeOf(object))
                                                  : Wexel::Wrapper::getExistingRealName(object, name);
    }
    bool supportsHighlight(SharedPtr<Object> object) override { return nodeOf(object) && !nodeOf(object)->text.isNull(); }
    FunctionCallResult<void> highlightObject(SharedPtr<Object> object) override
    {
        if (!highlights)
            return Wexel::Wrapper::highlightObject(object);
        calls.append(QStringLiteral("highlight ") + (object ? nodeOf(object)->name : QStringLiteral("-")));
        return FunctionCallResult<void>::success();
    }
    QImage grabObjectScreenshot(SharedPtr<Object> object, int options, int delay) override
    {
        calls.append(QStringLiteral("grab %1 %2 %3").arg(nodeOf(object)->name).arg(options).arg(delay));
        if (!grabError.isNull())
            Inspector::self()->setError(grabError);
        return grabbed;
    }
    QImage qImage(SharedPtr<Object> object) override { return nodeOf(object) ? heldImage : QImage(); }
    QVariant desktopImage(int screen) override
    {
        calls.append(QStringLiteral("desktopImage %1").arg(screen));
        return desktop;
    }
    void flushEventQueue() override
    {
        calls.append(QStringLiteral("flush ") + label);
        if (onFlush)
            onFlush();
    }
    void exitAUT(int code) override { calls.append(QStringLiteral("exit %1").arg(code)); }
    void setPickingMode(bool on) override { calls.append(QStringLiteral("picking %1").arg(on)); }

    QString label = QStringLiteral("Qt");
    QHash<Node *, QStringList> reasons;
    QHash<Node *, QString> realNames;
    QList<Node *> unclaimed;
    bool highlights = false;
    QImage grabbed;
    QString grabError;
    QImage heldImage;
    QVariant desktop;
    QStringList calls;
    std::function<void()> onFlush;
};

// The id the runner gets for an object, from its wire form "id,classId".
inline int idOf(const QVariant &wire)
{
    return wire.toString().section(QLatin1Char(','), 0, 0).toInt();
}

// The one value the seam's hook answers a call with.
inline QVariant ask(TestSupport::HookTestSeam &seam, const QString &name, const ArgumentList &arguments = {})
{
    const FunctionCallResult<ArgumentList> reply = seam.call(name, arguments);
    if (reply.isError() || reply.value().isEmpty())
        return QStringLiteral("<no reply: %1>").arg(reply.errorMessage());
    return reply.value().first();
}

// The id of an object the runner now holds.
inline int held(TestSupport::HookTestSeam &seam, SharedPtr<Object> object)
{
    return idOf(seam.hook()->objectToVariant(object));
}

} // namespace ServicesModel

#endif // TAVLO_TESTS_OBJECTSERVICESFIXTURE_H
