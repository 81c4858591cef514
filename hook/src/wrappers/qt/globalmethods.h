#ifndef WEXEL_QTWRAPPER_GLOBALMETHODS_H
#define WEXEL_QTWRAPPER_GLOBALMETHODS_H

#include "object.h"

namespace Wexel {

class Argument;
class Class;

// A constant UTF-8 text that nobody frees: the primitive "char", kind 6.
Argument constStringArg(const char *name);

namespace QtWrapper {

// castToQObject (QObject and QGraphicsItem forms), qVersion and qtTrId
// (with and without a count) on the global class, once.
void registerGlobalMethods();

SharedPtr<Object> castQObjectToQObject(void **args, const Class *);
SharedPtr<Object> castQGraphicsItemToQObject(void **args, const Class *);
SharedPtr<Object> qVersionInvoke(void **args, const Class *returnType);
SharedPtr<Object> qtTrIdInvoke1(void **args, const Class *returnType);
SharedPtr<Object> qtTrIdInvoke2(void **args, const Class *returnType);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GLOBALMETHODS_H
