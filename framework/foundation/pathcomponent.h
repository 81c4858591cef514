#ifndef TAVLO_PATHCOMPONENT_H
#define TAVLO_PATHCOMPONENT_H

#include <QtCore/QString>

namespace Tavlo {

// Whether a name taken from outside (a repository, a package description) may
// be joined to a directory as one path component: it must stay inside that
// directory, so empty names, "." and "..", separators and NUL are refused.
bool isSafePathComponent(const QString &name);

} // namespace Tavlo

#endif // TAVLO_PATHCOMPONENT_H
