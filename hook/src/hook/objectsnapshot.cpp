#include "objectsnapshot.h"

#include "class.h"
#include "delegatefactory.h"
#include "dumpfilter.h"
#include "dumpobjecttreedelegate.h"
#include "geometrydelegate.h"
#include "hook.h"
#include "idgenerator.h"
#include "inspector.h"
#include "namespace.h"
#include "objectmap.h"
#include "property.h"
#include "stablenamescope.h"
#include "uielement.h"
#include "wrapper.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QIODevice>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexel {

using UIAbstraction::StandardType;
using UIAbstraction::UIElement;

namespace {
constexpr int QtWrapperKind = 5;
// Every screenshot serves events this long first.
constexpr int ScreenshotDelayMs = 1000;
constexpr int StringNature = 4;

QByteArray wrapperNameOf(int kind)
{
    return kind == QtWrapperKind ? QByteArrayLiteral("Qt") : QByteArray();
}

// Screenshots serve events: an object may die meanwhile, its script
// object turning null.
bool isGone(const SharedPtr<Object> &object)
{
    return !object || object->isNull();
}

// What one walk learns of a class once: its names, delegates, super types
// and the properties a filter keeps for it. Delegates and filters answer
// the same for a class every time.
struct ClassFacts
{
    QString className;
    QString nameSpace;
    QStringList superTypes;
    DumpObjectTreeDelegate *dump = nullptr;
    GeometryDelegate *geometry = nullptr;
};

struct WalkCache
{
    struct Kept
    {
        const Property *property;
        FilterObject::PropertyInfo info;
    };
    // Node-based, so that references stay valid while more are added.
    std::unordered_map<const Class *, ClassFacts> classes;
    std::map<std::pair<FilterObject *, const Class *>, std::vector<Kept>> properties;
    // The filters of the walk's set and wrapper kind, by class.
    const DumpFilters *filterSet = nullptr;
    int filterKind = 0;
    QHash<const Class *, FilterObject *> filters;
};
WalkCache *s_walk = nullptr;

// The walk's cache for as long as the outermost walk (or entry point) runs.
class WalkScope
{
public:
    WalkScope() : m_own(!s_walk)
    {
        if (m_own)
            s_walk = &m_cache;
    }
    ~WalkScope()
    {
        if (m_own)
            s_walk = nullptr;
    }
    WalkScope(const WalkScope &) = delete;
    WalkScope &operator=(const WalkScope &) = delete;

private:
    bool m_own;
    WalkCache m_cache;
    // No events are served between screenshots, so names need working
    // out once per object.
    StableNamesScope m_names;
};

// Asked inside a walk scope only.
const ClassFacts &factsOf(const Class *cls)
{
    auto found = s_walk->classes.find(cls);
    if (found != s_walk->classes.end())
        return found->second;
    ClassFacts facts;
    facts.className = cls->className();
    if (const Namespace *space = cls->nameSpace())
        facts.nameSpace = space->fullyQualifiedName();
    for (const Class *super = cls->super(); super; super = super->super())
        facts.superTypes.append(super->fullyQualifiedClassName());
    facts.dump = getDelegate<DumpObjectTreeDelegate>(cls);
    facts.geometry = getDelegate<GeometryDelegate>(cls);
    return s_walk->classes.emplace(cls, std::move(facts)).first->second;
}

const std::vector<WalkCache::Kept> &keptProperties(FilterObject *filter, const Class *cls)
{
    const std::pair<FilterObject *, const Class *> key(filter, cls);
    auto found = s_walk->properties.find(key);
    if (found != s_walk->properties.end())
        return found->second;
    std::vector<WalkCache::Kept> kept;
    for (int i = 0; i < cls->numProperties(); ++i) {
        const Property *property = cls->property(i);
        if (!property || property->isStatic())
            continue;
        FilterObject::PropertyInfo info{FilterObject::PropertyInfo::ConcreteProperty, FilterObject::Excluded};
        if (filter->isMatchedProperty(property->name(), &info))
            kept.push_back({property, info});
    }
    return s_walk->properties.emplace(key, std::move(kept)).first->second;
}

bool isRecordedType(const Class *cls)
{
    if (!cls)
        return false;
    const int id = cls->classId();
    if (id >= Inspector::Short && id <= Inspector::Undefined && id != Inspector::Void)
        return true;
    return cls->natures() & (1 << StringNature);
}
} // namespace

QByteArray dumpObjectTreeToByteArray(SharedPtr<Object> object, const DumpFilters &filters, QString *error)
{
    std::unique_ptr<UIElement> root(object ? dumpObjectTree(object, filters, error) : nullptr);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_6);
    stream << qint32(root ? 1 : 0);
    if (root)
        root->serialize(stream);
    return bytes;
}

UIElement *dumpObjectTree(SharedPtr<Object> object, const DumpFilters &filters, QString *error)
{
    const WalkScope walk;
    auto *delegate = factsOf(object->type()).dump;
    if (!delegate)
        return dumpObjectTreeImpl(object, true, filters, error);
    if (!delegate->enterDump(object, filters, error))
        return nullptr;
    UIElement *element = nullptr;
    if (!delegate->dumpObject(object, true, &element, filters, error))
        element = dumpObjectTreeImpl(object, true, filters, error);
    if (!delegate->leaveDump(error)) {
        delete element;
        return nullptr;
    }
    return element;
}

FilterObject *filterObjectForWexelObject(SharedPtr<Object> object, const DumpFilters &filters, QString *error)
{
    const int kind = object->wrapperType();
    const QByteArray name = wrapperNameOf(kind);
    if (name.isEmpty()) {
        *error = QStringLiteral("Unknown wrapper Type: %1").arg(kind);
        return nullptr;
    }
    const Class *cls = object->type();
    const bool cached = s_walk && (!s_walk->filterSet || (s_walk->filterSet == &filters && s_walk->filterKind == kind));
    if (cached) {
        const auto known = s_walk->filters.constFind(cls);
        if (known != s_walk->filters.constEnd())
            return *known;
    }
    const auto found = filters.find(name.toStdString());
    if (found == filters.end()) {
        *error = QStringLiteral("Unable to find dump filter for %1 wrapper").arg(QString::fromLatin1(name));
        return nullptr;
    }
    FilterObject *filter = found->second ? found->second->findFilter(cls) : nullptr;
    if (cached) {
        s_walk->filterSet = &filters;
        s_walk->filterKind = kind;
        s_walk->filters.insert(cls, filter);
    }
    return filter;
}

UIElement *dumpObjectTreeImpl(SharedPtr<Object> object, bool isRoot, const DumpFilters &filters, QString *error)
{
    const WalkScope walk;
    FilterObject *filter = filterObjectForWexelObject(object, filters, error);
    if (!filter)
        return nullptr;
    const Class *cls = object->type();
    const ClassFacts &facts = factsOf(cls);
    DumpObjectTreeDelegate *delegate = facts.dump;
    Rect<> bounds(0, 0, -1, -1, -1);
    if (!delegate || !delegate->visibleGlobalBounds(object, &bounds)) {
        if (facts.geometry)
            bounds = facts.geometry->globalBounds(object);
    }
    const bool transparent =
        bounds.width <= 0 || bounds.height <= 0 || (delegate && delegate->isTransparent(object));
    std::unique_ptr<UIElement> element;
    if (transparent && filter->areTransparentNodesExcluded()) {
        if (isRoot) {
            *error = QStringLiteral("Requested object has invalid geometry or is invisible. Please select visible "
                                    "object with dimensions greater than 0.");
            return nullptr;
        }
        element = std::make_unique<UIElement>(facts.className, StandardType(), QStringLiteral("dummy"));
        element->setTransparentNode(true);
    } else {
        element.reset(createUIElementFor(object, isRoot, bounds, transparent, filter, delegate));
        if (isGone(object))
            return nullptr;
    }

    ObjectList children;
    if (!filter->isChildNodesExcluded() && !(delegate && delegate->children(object, &children)))
        children = object->children();
    const bool dissolve = filter->areTransparentNodesExcluded();
    for (const SharedPtr<Object> &child : children) {
        if (isGone(child))
            continue;
        DumpObjectTreeDelegate *childDelegate = factsOf(child->type()).dump;
        if (childDelegate && !childDelegate->enterDump(child, filters, error))
            return nullptr;
        UIElement *made = nullptr;
        if (!childDelegate || !childDelegate->dumpObject(child, false, &made, filters, error))
            made = dumpObjectTreeImpl(child, false, filters, error);
        std::unique_ptr<UIElement> childElement(made);
        if (childDelegate && !childDelegate->leaveDump(error))
            return nullptr;
        // A deeper screenshot may have taken this object with it.
        if (isGone(object))
            return nullptr;
        if (!childElement)
            continue;
        if (dissolve && childElement->isTransparentNode()) {
            while (UIElement *grandChild = childElement->takeFirstChild())
                element->addChild(grandChild);
        } else {
            element->addChild(childElement.release());
        }
    }
    return element.release();
}

UIElement *createUIElementFor(SharedPtr<Object> object, bool isRoot, const Rect<> &bounds, bool transparent,
                              FilterObject *filter, DumpObjectTreeDelegate *delegate)
{
    const WalkScope walk;
    IdGenerator *ids = IdGenerator::instance();
    if (isRoot)
        ids->reset();
    const Class *cls = object->type();
    const ClassFacts &facts = factsOf(cls);
    auto *element = new UIElement(facts.className, StandardType(), ids->getID());
    if (cls->nameSpace())
        element->setNameSpace(facts.nameSpace);
    QString simplified;
    if (delegate && delegate->simplifiedType(object, &simplified))
        element->setSimplifiedType(simplified);
    element->setSuperTypes(facts.superTypes);
    if (bounds.width >= 0 && bounds.height >= 0) {
        element->setGeometry(UIAbstraction::ElementGeometry(
            QRect(QPoint(bounds.x, bounds.y), QPoint(bounds.x + bounds.width - 1, bounds.y + bounds.height - 1)),
            false));
    }
    element->setTransparentNode(transparent);

    const bool realName = !filter->isRealNameExcluded();
    const bool symbolicName = !filter->isSymbolicNameExcluded();
    if (realName || symbolicName) {
        const QString qualified = object->qualifiedName();
        if (realName)
            element->setRealName(qualified);
        ObjectMap *map = symbolicName ? ObjectMap::self() : nullptr;
        if (map) {
            const QString symbolic = map->symbolicName(qualified, false);
            if (symbolic.startsWith(QLatin1Char(':')))
                element->setSymbolicName(symbolic);
        }
    }

    if ((isRoot && !filter->isScreenshotIfRootExcluded()) || !filter->isScreenshotExcluded()) {
        if (!delegate || !delegate->takeScreenshot(object, element)) {
            Hook *hook = Hook::instance();
            if (Wrapper *wrapper = hook ? wrapperForObject(hook->wrappers(), object) : nullptr)
                element->setImage(wrapper->grabObjectScreenshot(object, 0, ScreenshotDelayMs));
        }
        StableNamesScope::renew();
        if (isGone(object))
            return element;
    }
    element->setWindowNode(element->isImageSet());

    for (const WalkCache::Kept &kept : keptProperties(filter, cls)) {
        const Property *property = kept.property;
        const FilterObject::PropertyInfo &info = kept.info;
        if (delegate && delegate->setProperty(property, object, element, info.type))
            continue;
        if (!isRecordedType(property->type().type()))
            continue;
        const QString value = propertyValueAsString(property, object);
        if (info.type == FilterObject::PropertyInfo::IdentifyingProperty)
            element->setIdentifyingProperty(property->name(), value);
        else
            element->setConcreteProperty(property->name(), value);
    }
    return element;
}

QString propertyValueAsString(const Property *property, SharedPtr<Object> object)
{
    const SharedPtr<Object> value = property->get(object);
    return value ? value->toString() : QString();
}

} // namespace Wexel
