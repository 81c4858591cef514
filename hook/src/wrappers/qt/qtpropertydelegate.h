#ifndef WEXEL_QTPROPERTYDELEGATE_H
#define WEXEL_QTPROPERTYDELEGATE_H

namespace Wexel {
namespace QtWrapper {

// Declares the getter and setter properties of Qt's value types and widgets.
// Runs once, after their classes exist.
void addQtPropertyDelegates();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTPROPERTYDELEGATE_H
