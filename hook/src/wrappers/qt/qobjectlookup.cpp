#include "qobjectlookup.h"

#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "log.h"
#include "matchtext.h"
#include "objectnamecache.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectdelegate.h"
#include "qobjectmatch.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

const QString TypeKey = QStringLiteral("type");

bool recordingOrPicking()
{
    const Application *application = Application::self();
    return Inspector::self()->isEventRecordingEnabled() || (application && application->pickingMode());
}

void record(const QString &name, const QString &property)
{
    Inspector::self()->setUnmatchedProperties(name, { property });
}

SharedPtr<Object> find(const QString &text)
{
    const Application *application = Application::self();
    return application ? application->findObject(text) : SharedPtr<Object>();
}

bool isA(SharedPtr<Object> object, const char *className)
{
    const Class *cls = Inspector::self()->type(QString::fromLatin1(className));
    return object && cls && object->isA(cls);
}

int decimal(const PropertyMap &props, const QString &key)
{
    return props.value(key).stringValue().toInt();
}

bool inheritsWithMdiHack(const QObject *object, const char *typeName)
{
    return object->inherits(typeName)
        || (qstrcmp(typeName, "QMdi::ControllerWidget") == 0 && object->inherits("ControlElement"));
}

void findChildrenByInheritance(const QObject *root, const char *typeName, QList<QObject *> &out)
{
    for (QObject *child : root->children()) {
        if (inheritsWithMdiHack(child, typeName))
            out.append(child);
        findChildrenByInheritance(child, typeName, out);
    }
}

bool labelMatches(const PropertyValue &label, const QString &text, QObject *object)
{
    return propValueMatches(label, removeMnemonic(text), object) || propValueMatches(label, text, object);
}

QList<QWidget *> findTopLevel(const PropertyValue &name, const PropertyValue &caption, const PropertyValue &type)
{
    QList<QWidget *> result;
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible()
            || !propValueMatches(type, QString::fromLatin1(widget->metaObject()->className()), widget))
            continue;
        if (!caption.stringValue().isEmpty() && !propValueMatches(caption, widget->windowTitle(), widget))
            continue;
        if (!name.stringValue().isEmpty() && !propValueMatches(name, widget->objectName(), widget))
            continue;
        result.append(widget);
    }
    return result;
}

QWidget *findTopLevel(const PropertyValue &name, const PropertyValue &caption, const PropertyValue &type, int k)
{
    const QList<QWidget *> all = findTopLevel(name, caption, type);
    return k >= 0 && k < all.size() ? all.at(k) : nullptr;
}

QWidget *findContainer(QObject *o, const PropertyValue &name, const PropertyValue &label)
{
    if (!o->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(o);
    if (!name.stringValue().isEmpty() && !propValueMatches(name, o->objectName(), o))
        return nullptr;
    if (auto *box = qobject_cast<QGroupBox *>(o))
        return labelMatches(label, box->title(), o) ? box : nullptr;
    if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (labelMatches(label, tabs->tabText(i), o))
                return tabs->widget(i);
        }
        return nullptr;
    }
    if (auto *toolBox = qobject_cast<QToolBox *>(o)) {
        for (int i = 0; i < toolBox->count(); ++i) {
            if (labelMatches(label, toolBox->itemText(i), o))
                return toolBox->widget(i);
        }
        return nullptr;
    }
    if (o->inherits("QDockWindow") || o->inherits("Q3DockWindow") || o->inherits("QDockWidget")
        || o->inherits("QWorkspaceChild"))
        return labelMatches(label, widget->windowTitle(), o) ? widget : nullptr;
    if ((o->inherits("QWidgetStack") || o->inherits("QStackedWidget"))
        && (!o->parent() || !o->parent()->inherits("QTabWidget")))
        return widget;
    if (o->inherits("QFrame"))
        return widget;
    return nullptr;
}

QWidget *findContainer(const PropertyValue &name, const QByteArray &typeName, const PropertyValue &label,
                       QWidget *window)
{
    QList<QObject *> candidates;
    findChildrenByInheritance(window, typeName.constData(), candidates);
    for (QObject *candidate : std::as_const(candidates)) {
        if (QWidget *container = findContainer(candidate, name, label))
            return container;
    }
    return nullptr;
}

} // namespace

SharedPtr<Object> findObjectInContainer(SharedPtr<Object> container, const ObjectName &name)
{
    if (!container) {
        record(name.qualifiedName(), QStringLiteral("container"));
        return SharedPtr<Object>();
    }
    auto *delegate = getDelegate<ObjectHierarchyDelegate>(container->type());
    if (!delegate) {
        Log::warning("Missing ObjectHierarchyDelegate for container object type %s",
                     container->className().toUtf8().constData());
        return SharedPtr<Object>();
    }
    ObjectName copy = name;
    copy.removeProperty(QStringLiteral("container"));
    SharedPtr<Object> result = delegate->objectByQualifiedName(container, copy);
    if (!result) {
        Inspector *inspector = Inspector::self();
        const QList<QString> moved = inspector->unmatchedProperties().value(copy.qualifiedName());
        inspector->removeUnmatchedProperties(copy.qualifiedName());
        // An empty record would keep the container's own reason out.
        if (!moved.isEmpty())
            inspector->setUnmatchedProperties(name.qualifiedName(), moved);
    }
    return result;
}

bool QObjectHierarchyDelegate::matches(QObject *object, const ObjectName &name)
{
    QList<QString> unmatched;
    return qObjectMatches(object, name, unmatched);
}

bool QObjectHierarchyDelegate::matches(QObject *object, const ObjectName &name, QList<QString> &unmatched)
{
    return qObjectMatches(object, name, unmatched);
}

void QObjectHierarchyDelegate::qObjectByQualifiedName(QObject *root, const ObjectName &name, QList<QObject *> *found,
                                                      QList<QString> &unmatched)
{
    const QByteArray type = name.property(TypeKey).stringValue().toLatin1();
    QList<QObject *> candidates;
    findChildrenByInheritance(root, type.constData(), candidates);
    if (root->inherits(type.constData()))
        candidates.append(root);
    if (candidates.isEmpty()) {
        record(name.qualifiedName(), TypeKey);
        return;
    }
    for (QObject *candidate : std::as_const(candidates)) {
        if (qObjectMatches(candidate, name, unmatched))
            found->append(candidate);
    }
}

SharedPtr<Object> QObjectHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> parent, const ObjectName &name)
{
    if (!name.isMultiProperty())
        return SharedPtr<Object>();
    if (ObjectNameCache *cache = ObjectNameCacheHolder::cache()) {
        bool cached = false;
        SharedPtr<Object> entry = cache->getEntry(ObjectName(name.qualifiedName()), cached);
        if (cached && entry)
            return entry;
    }
    const QString qn = name.qualifiedName();
    const PropertyMap &props = name.properties();
    if (!props.contains(TypeKey))
        return SharedPtr<Object>();

    QList<QObject *> roots;
    // Set when the roots are a widget embedded in a graphics scene.
    QGraphicsProxyWidget *embeddingProxy = nullptr;
    QGraphicsView *embeddingView = nullptr;
    if (parent) {
        if (QObject *root = retrieveQObject(parent))
            roots.append(root);
    }
    const QString parentWidget = QStringLiteral("parentWidget");
    if (props.contains(parentWidget)) {
        SharedPtr<Object> found = find(props.value(parentWidget).stringValue());
        QObject *root = retrieveQObject(found);
        if (!root) {
            record(qn, parentWidget);
            return SharedPtr<Object>();
        }
        roots = { root };
    }
    if (roots.isEmpty()) {
        const QString containerKey = QStringLiteral("container");
        const QString windowKey = QStringLiteral("window");
        const QString windowType = QStringLiteral("windowType");
        if (props.contains(containerKey)) {
            SharedPtr<Object> c = find(props.value(containerKey).stringValue());
            if (!c) {
                record(qn, containerKey);
                return SharedPtr<Object>();
            }
            const auto *embedded = isA(c, "QWidget") ? dynamic_cast<EmbeddedWidgetData *>(c->userData()) : nullptr;
            auto *delegate = getDelegate<ObjectHierarchyDelegate>(c->type());
            if (delegate && delegate != this && delegate->className() != QLatin1String("QObject")) {
                if (SharedPtr<Object> inside = findObjectInContainer(c, name)) {
                    if (embedded && !inside->userData())
                        inside->setUserData(embedded->copy());
                    return inside;
                }
            }
            if (isA(c, "QWidget")) {
                roots = { retrieveQObject(c) };
                if (embedded) {
                    embeddingProxy = embedded->proxy;
                    embeddingView = embedded->view;
                }
            } else if (isA(c, "QGraphicsProxyWidget")) {
                QGraphicsItem *item = nullptr;
                auto *proxy = unwrapGraphicsItemAndView(c, &item, &embeddingView)
                    ? qgraphicsitem_cast<QGraphicsProxyWidget *>(item)
                    : nullptr;
                if (!proxy || !proxy->widget()) {
                    record(qn, containerKey);
                    return SharedPtr<Object>();
                }
                roots = { proxy->widget() };
                embeddingProxy = proxy;
            } else {
                return SharedPtr<Object>();
            }
        } else if (props.contains(windowKey) || props.contains(windowType)) {
            QWidget *window = nullptr;
            if (props.contains(windowKey)) {
                SharedPtr<Object> w = find(props.value(windowKey).stringValue());
                if (!isA(w, "QWidget") || !retrieveQObject(w)) {
                    record(qn, windowKey);
                    return SharedPtr<Object>();
                }
                window = static_cast<QWidget *>(retrieveQObject(w));
            } else {
                const int k = props.contains(QStringLiteral("windowOccurrence"))
                    ? decimal(props, QStringLiteral("windowOccurrence")) - 1
                    : 0;
                window = findTopLevel(props.value(QStringLiteral("windowName")),
                                      props.value(QStringLiteral("windowCaption")), props.value(windowType), k);
                if (!window)
                    record(qn, windowType);
            }
            const QString containerType = QStringLiteral("containerType");
            if (window && props.contains(containerType)) {
                window = findContainer(props.value(QStringLiteral("containerName")),
                                       props.value(containerType).stringValue().toUtf8(),
                                       props.value(QStringLiteral("containerLabel")), window);
                record(qn, containerType);
            }
            if (!window)
                return SharedPtr<Object>();
            roots = { window };
        } else if (QList<QObject *> *tree = qobject_tree()) {
            roots = *tree;
        }
    }

    const int index = qMax(0, decimal(props, QStringLiteral("occurrence")) - 1);
    QList<QObject *> found;
    QList<QString> unmatched;
    for (QObject *root : std::as_const(roots)) {
        if (!root)
            continue;
        qObjectByQualifiedName(root, name, &found, unmatched);
        if (found.size() > index)
            break;
    }
    if (found.size() > index) {
        Inspector::self()->removeUnmatchedProperties(qn);
        QObject *object = found.at(index);
        // Only widgets are embedded; an action inside one is an object of its own.
        if (embeddingProxy && embeddingView && object->isWidgetType())
            return wrapEmbeddedWidget(embeddingProxy, embeddingView, static_cast<QWidget *>(object));
        return wrapAndRegisterQObject(object);
    }
    if (!recordingOrPicking()) {
        if (found.isEmpty() && !unmatched.isEmpty())
            Inspector::self()->setUnmatchedProperties(qn, unmatched);
        else if (!found.isEmpty() && !unmatched.isEmpty())
            record(qn, QStringLiteral("occurrence"));
    }
    return SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
