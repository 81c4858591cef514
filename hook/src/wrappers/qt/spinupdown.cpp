#include "spinupdown.h"

#include "globalfunctions.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "replay_widget.h"

#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

namespace Wexel {
namespace QtWrapper {

namespace {
SharedPtr<Object> spinByName(void **args, bool up)
{
    auto *spinBox = findQObjectByName<QSpinBox>(args[0]);
    return spinBox ? spinUpDownImpl(spinBox, up) : SharedPtr<Object>();
}

GlobalMethod *spinMethod(GlobalMethod::RawFunction function, const char *name, const Argument &object)
{
    return new GlobalMethod(function, voidReturn(), QLatin1String(name), Signature(object), true);
}

Argument spinBoxArg()
{
    return pointerArg(classOfQObjectType<QAbstractSpinBox>(), QStringLiteral("object"));
}
}

SharedPtr<Object> spinUpDownImpl(QAbstractSpinBox *spinBox, bool up)
{
    if (!spinBox)
        return failWith(QStringLiteral("Tried to spin on null spinbox"));
    QStyleOptionSpinBox option;
    option.initFrom(spinBox);
    const QRect arrow = spinBox->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                         up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spinBox);
    const QPoint centre = arrow.center();
    return resultOf(clickImpl(spinBox, centre.x(), centre.y(), 0, Qt::LeftButton, 1));
}

SharedPtr<Object> spinUpByObject(void **args, const Class *)
{
    return spinUpDownImpl(static_cast<QAbstractSpinBox *>(args[0]), true);
}

SharedPtr<Object> spinDownByObject(void **args, const Class *)
{
    return spinUpDownImpl(static_cast<QAbstractSpinBox *>(args[0]), false);
}

SharedPtr<Object> spinUpByName(void **args, const Class *)
{
    return spinByName(args, true);
}

SharedPtr<Object> spinDownByName(void **args, const Class *)
{
    return spinByName(args, false);
}

GlobalMethod *spinUpByNameMethod()
{
    static GlobalMethod *const method =
        spinMethod(&spinUpByName, "spinUp", charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag));
    return method;
}

GlobalMethod *spinDownByNameMethod()
{
    static GlobalMethod *const method =
        spinMethod(&spinDownByName, "spinDown", charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag));
    return method;
}

void registerSpinUpDownFunctions()
{
    addGlobalMethod(spinMethod(&spinUpByObject, "spinUp", spinBoxArg()));
    addGlobalMethod(spinUpByNameMethod());
    addGlobalMethod(spinMethod(&spinDownByObject, "spinDown", spinBoxArg()));
    addGlobalMethod(spinDownByNameMethod());
}

} // namespace QtWrapper
} // namespace Wexel
