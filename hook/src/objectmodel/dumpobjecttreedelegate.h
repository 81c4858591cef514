#pragma once

#include "delegate.h"
#include "object.h"
#include "rect.h"

#include <map>
#include <string>

namespace Wexel {

class DumpFilter;
class Property;
namespace UIAbstraction { class UIElement; }

// Answers for objects of a class in the object-tree dump; false means the
// dump uses its own way.
class DumpObjectTreeDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = DumpObjectTree;
    using Filters = std::map<std::string, DumpFilter *>;
    explicit DumpObjectTreeDelegate(const QString &className) : Delegate(className, DumpObjectTree) {}

    virtual bool enterDump(SharedPtr<Object> object, const Filters &filters, QString *output);
    virtual bool leaveDump(QString *output);
    virtual bool dumpObject(SharedPtr<Object> object, bool flag, UIAbstraction::UIElement **element,
                            const Filters &filters, QString *output);
    virtual bool takeScreenshot(SharedPtr<Object> object, UIAbstraction::UIElement *element);
    virtual bool setProperty(const Property *property, SharedPtr<Object> object,
                             UIAbstraction::UIElement *element, int flags);
    virtual bool children(SharedPtr<Object> object, ObjectList *children);
    virtual bool visibleGlobalBounds(SharedPtr<Object> object, Rect<> *bounds);
    virtual bool isTransparent(SharedPtr<Object> object);
    virtual bool simplifiedType(SharedPtr<Object> object, QString *type);
};

} // namespace Wexel
