#ifndef WEXEL_QTWRAPPER_SCROLL_H
#define WEXEL_QTWRAPPER_SCROLL_H

#include "globalclass.h"

class QWidget;

namespace Wexel {
namespace QtWrapper {

// scrollTo(object, value) on sliders (scroll bars, sliders, dials): the
// value changes while the slider is down, as in a user's drag.
SharedPtr<Object> scrollToImpl(QWidget *widget, int value);
SharedPtr<Object> scrollToByQWidget(void **args, const Class *);
SharedPtr<Object> scrollToByName(void **args, const Class *);
Signature scrollToSignature(const Argument &object);
GlobalMethod *scrollToByNameMethod();
void registerScrollMethods();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SCROLL_H
