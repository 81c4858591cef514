#ifndef WEXEL_QTWRAPPER_SPINUPDOWN_H
#define WEXEL_QTWRAPPER_SPINUPDOWN_H

#include "globalclass.h"

class QAbstractSpinBox;

namespace Wexel {
namespace QtWrapper {

// spinUp(object) and spinDown(object): a click on the arrow. The object
// forms take any spin box, the name forms only a QSpinBox.
SharedPtr<Object> spinUpDownImpl(QAbstractSpinBox *spinBox, bool up);
SharedPtr<Object> spinUpByObject(void **args, const Class *);
SharedPtr<Object> spinDownByObject(void **args, const Class *);
SharedPtr<Object> spinUpByName(void **args, const Class *);
SharedPtr<Object> spinDownByName(void **args, const Class *);
GlobalMethod *spinUpByNameMethod();
GlobalMethod *spinDownByNameMethod();
void registerSpinUpDownFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SPINUPDOWN_H
