#pragma once

#include "object.h"

#include <QtCore/QString>

namespace Wexel {

// The value at the end of a dotted property path ("a.b.c"); the null
// handle when any step finds no property. Every dot separates two steps.
SharedPtr<Object> getWexelProperty(SharedPtr<Object> object, const QString &path);
// Its string form; empty for the null handle and for a null object.
QString getWexelPropertyAsString(SharedPtr<Object> object, const QString &path);

} // namespace Wexel
