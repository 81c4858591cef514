#ifndef LUMOUPDATER_VERSIONCOMPARE_H
#define LUMOUPDATER_VERSIONCOMPARE_H

#include <QtCore/QString>

namespace LumoUpdater {

// 1 when the first version is the greater one, -1 when it is the smaller,
// 0 when they count as equal (a text part "x" matches anything).
int compareVersion(const QString &first, const QString &second);

} // namespace LumoUpdater

#endif // LUMOUPDATER_VERSIONCOMPARE_H
