#include "setwindowstate.h"

#include "globalfunctions.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwutil.h"

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
Signature stateSignature(const Argument &object)
{
    return Signature(object, windowStateArg());
}
}

SharedPtr<Object> setWindowStateImpl(QWidget *widget, WindowState::Value state)
{
    switch (state) {
    case WindowState::Normal:
        widget->showNormal();
        return succeeded();
    case WindowState::Maximize:
        widget->showMaximized();
        return succeeded();
    case WindowState::Minimize:
        widget->showMinimized();
        return succeeded();
    case WindowState::Fullscreen:
        widget->showFullScreen();
        return succeeded();
    default:
        return failWith(QStringLiteral("setWindowState: Unknown state '%1'.")
                            .arg(QLatin1String(WindowState::valueAsString(state))));
    }
}

SharedPtr<Object> setWindowStateByObject(void **args, const Class *)
{
    auto *widget = static_cast<QWidget *>(args[0]);
    if (!widget)
        return failWith(QStringLiteral("Cannot modify window state of null QWidget"));
    return setWindowStateImpl(widget, WindowState::Value(*static_cast<int *>(args[1])));
}

SharedPtr<Object> setWindowStateByName(void **args, const Class *)
{
    QWidget *widget = findQObjectByName<QWidget>(args[0]);
    return widget ? setWindowStateImpl(getEventWidget(widget), WindowState::Value(*static_cast<int *>(args[1])))
                  : SharedPtr<Object>();
}

GlobalMethod *setWindowStateByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&setWindowStateByName, voidReturn(), QStringLiteral("setWindowState"),
                         stateSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

void registerSetWindowStateFunctions()
{
    addGlobalMethod(setWindowStateByNameMethod());
    addGlobalMethod(new GlobalMethod(
        &setWindowStateByObject, voidReturn(), QStringLiteral("setWindowState"),
        stateSignature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag)), true));
}

} // namespace QtWrapper
} // namespace Wexel
