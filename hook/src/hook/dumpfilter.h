#pragma once

#include "filterobject.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>

namespace Wexel {

class Class;

// The snapshot filter set of one toolkit wrapper, named by the wrapper it
// applies to ("*" for every wrapper). It owns its element filters.
class DumpFilter
{
public:
    DumpFilter() = default;
    ~DumpFilter();
    DumpFilter(const DumpFilter &) = delete;
    DumpFilter &operator=(const DumpFilter &) = delete;

    QByteArray wrapperName() const { return m_wrapperName; }
    void setWrapperName(const QByteArray &name) { m_wrapperName = name; }
    int size() const { return int(m_classFilters.size()) + (m_default ? 1 : 0); }
    FilterObject *defaultFilter() const { return m_default; }

    // Takes the filter; one of a class already present is merged into it.
    void addFilter(FilterObject *filter);
    FilterObject *findFilterByName(const Class *cls) const;
    FilterObject *findAndAssembleFilterHierarchy(const Class *cls);
    // The filter for the class, none when it excludes the class's objects.
    FilterObject *findFilter(const Class *cls);
    // Lays another set over this one; other stays the caller's.
    void mergeWith(const DumpFilter *other);
    // Destroys the element filters; the wrapper name stays.
    void clear();

private:
    QByteArray m_wrapperName;
    std::map<QString, FilterObject *> m_classFilters;
    FilterObject *m_default = nullptr;
};

// Parses one filter text into the empty set; false, with the message in
// error and the set emptied, when the text is no filter.
bool parseDumpFilter(const QByteArray &data, DumpFilter *filter, QString *error);

} // namespace Wexel
