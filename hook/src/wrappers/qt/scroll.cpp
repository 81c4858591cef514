#include "scroll.h"

#include "globalfunctions.h"
#include "nativeinterface.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "setcursor.h"
#include "windowhelpers.h"

#include <QtWidgets/QAbstractSlider>

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> scrollToImpl(QWidget *widget, int value)
{
    if (!widget)
        return failWith(QStringLiteral("scrollTo: invalid widget"));
    if (blockedByModal(widget, false))
        return SharedPtr<Object>();
    if (NativeInterface *native = adapterNativeInterface()) {
        const Point<> centre = geometryDelegateMapToNative(widget, widget->rect().center());
        if (centre.isValid())
            set_cursor(native, NativePoint(centre.x, centre.y, centre.extra), useCursorAnimation(), widget, true);
    }
    auto *slider = qobject_cast<QAbstractSlider *>(widget);
    if (!slider)
        return failWith(QStringLiteral("scrollTo: not a scrollable widget"));
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
    return succeeded();
}

SharedPtr<Object> scrollToByQWidget(void **args, const Class *)
{
    return scrollToImpl(static_cast<QWidget *>(args[0]), *static_cast<int *>(args[1]));
}

SharedPtr<Object> scrollToByName(void **args, const Class *)
{
    QWidget *widget = findQObjectByName<QWidget>(args[0]);
    return widget ? scrollToImpl(getEventWidget(widget), *static_cast<int *>(args[1])) : SharedPtr<Object>();
}

Signature scrollToSignature(const Argument &object)
{
    return Signature(object, intArg(QStringLiteral("value")));
}

GlobalMethod *scrollToByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&scrollToByName, voidReturn(), QStringLiteral("scrollTo"),
                         scrollToSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

void registerScrollMethods()
{
    addGlobalMethod(scrollToByNameMethod());
    addGlobalMethod(new GlobalMethod(
        &scrollToByQWidget, voidReturn(), QStringLiteral("scrollTo"),
        scrollToSignature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag)), true));
}

} // namespace QtWrapper
} // namespace Wexel
