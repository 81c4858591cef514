#ifndef TAVLO_COMPONENTCHECKER_H
#define TAVLO_COMPONENTCHECKER_H

#include <QtCore/QStringList>

namespace Tavlo {

class Component;

// Warnings for package authors about definitions that do not work well
// together; nothing is changed.
namespace ComponentChecker {

QStringList checkComponent(Component *component);

} // namespace ComponentChecker

} // namespace Tavlo

#endif // TAVLO_COMPONENTCHECKER_H
