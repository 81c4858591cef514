/*
 * Accepts a name only as a single step below a folder: "a.b" passes, "a/b" does not.
 */
#include "pathcomponent.h"

namespace Tavlo {

bool isSafePathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.isNull())
            return false;
    }
    return true;
}

} // namespace Tavlo
