#ifndef TAVLO_COMPONENTCHECKER_H
#define TAVLO_COMPONENTCHECKER_H

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Tavlo {

class Component;

// Warnings for package authors about definitions that do not work well
// together; nothing is changed.
namespace ComponentChecker {

QStringList checkComponent(Component *component);
// The warnings of every component, in list order; the tree is searched once
// for the whole list instead of once per component.
QStringList checkComponents(const QList<Component *> &components);

} // namespace ComponentChecker

} // namespace Tavlo

#endif // TAVLO_COMPONENTCHECKER_H
