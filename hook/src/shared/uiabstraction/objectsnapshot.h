#pragma once

#include "object.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <string>

namespace Wexel {

class DumpFilter;

// The filter sets of one snapshot request, by wrapper name.
using DumpFilters = std::map<std::string, DumpFilter *>;

// The snapshot of the object's tree as the filters select it; an error
// text leaves the bytes meaningless.
QByteArray dumpObjectTreeToByteArray(SharedPtr<Object> object, const DumpFilters &filters, QString *error);

// Stand-in until the snapshot writer comes: the dump answers what this
// function answers, or nothing with an error when none is set.
using ObjectSnapshotStandIn = std::function<QByteArray(SharedPtr<Object>, const DumpFilters &, QString *)>;
void setObjectSnapshotStandIn(const ObjectSnapshotStandIn &standIn);

} // namespace Wexel
