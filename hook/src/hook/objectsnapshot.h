#pragma once

#include "object.h"
#include "rect.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>
#include <string>

namespace Wexel {

class DumpFilter;
class DumpObjectTreeDelegate;
class FilterObject;
class Property;
namespace UIAbstraction { class UIElement; }

// The filter sets of one snapshot request, by wrapper name.
using DumpFilters = std::map<std::string, DumpFilter *>;

// The snapshot of the object's tree as the filters select it: a count, 1
// when a tree was built, then the tree. A failure leaves its message in
// error; one below the root still gives a tree without that object.
QByteArray dumpObjectTreeToByteArray(SharedPtr<Object> object, const DumpFilters &filters, QString *error);
// The root element for the object, or null; the caller owns it.
UIAbstraction::UIElement *dumpObjectTree(SharedPtr<Object> object, const DumpFilters &filters, QString *error);
UIAbstraction::UIElement *dumpObjectTreeImpl(SharedPtr<Object> object, bool isRoot, const DumpFilters &filters,
                                             QString *error);
// The element filter that applies to the object, or null.
FilterObject *filterObjectForWexelObject(SharedPtr<Object> object, const DumpFilters &filters, QString *error);
// The element for one object, without children.
UIAbstraction::UIElement *createUIElementFor(SharedPtr<Object> object, bool isRoot, const Rect<> &bounds,
                                             bool transparent, FilterObject *filter,
                                             DumpObjectTreeDelegate *delegate);
QString propertyValueAsString(const Property *property, SharedPtr<Object> object);

} // namespace Wexel
