#ifndef WEXEL_QTWRAPPER_GLOBALFUNCTIONS_H
#define WEXEL_QTWRAPPER_GLOBALFUNCTIONS_H

// The common shape of the global script functions: argument descriptors,
// the result convention (the void object, or a null handle with the
// inspector's error) and the name lookup of the raw callbacks.

#include "argument.h"
#include "functioncallresult.h"
#include "globalclass.h"
#include "object.h"
#include "qobjectwrapper.h"

#include <QtCore/QString>

namespace Wexel {

class Enum;
class InteractionDelegate;

// grabWidget's forms point to the objects' own screenshots.
void deprecateGrabWidget(GlobalMethod *method);

namespace QtWrapper {

// The argument "name" of a class already at hand, pointer attribute.
Argument pointerArg(const Class *cls, const QString &name);
// The argument "name" of the class of that name, held by value; an
// unknown class gives the class "undefined".
Argument valueArg(const QString &className, const QString &name);
// An int argument carrying the enum.
Argument enumArg(const Enum *e, const QString &name);
Argument modifierArg();
Argument buttonArg();
Argument actionArg();
Argument windowStateArg();
Argument voidReturn();

// Adds the method to the inspector's global class.
void addGlobalMethod(GlobalMethod *method);

SharedPtr<Object> failWith(const QString &text);
SharedPtr<Object> succeeded();
SharedPtr<Object> resultOf(const FunctionCallResult<void> &result);
SharedPtr<Object> resultOf(bool done);

// The object an UTF-8 name in a raw argument names; null after the lookup
// set its error.
SharedPtr<Object> findObjectByName(void *utf8Name);
QString nameArgument(void *utf8Name);
// The interaction delegate of the object's class or its nearest super class.
InteractionDelegate *interactionDelegateOf(SharedPtr<Object> object);
// The object's class name; empty for an empty handle.
QString classNameOf(SharedPtr<Object> object);
// "invalid type (<class>) for object name '<name>'"
QString invalidTypeText(SharedPtr<Object> object, const QString &name);

// The T an UTF-8 name in a raw argument names; null once the lookup or the
// invalid-type text has set the error.
template<typename T>
T *findQObjectByName(void *utf8Name)
{
    const SharedPtr<Object> object = findObjectByName(utf8Name);
    if (!object)
        return nullptr;
    T *found = unwrapQObject<T>(object);
    if (!found)
        failWith(invalidTypeText(object, nameArgument(utf8Name)));
    return found;
}

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GLOBALFUNCTIONS_H
