#ifndef WEXEL_QTWRAPPER_TYPETEXT_H
#define WEXEL_QTWRAPPER_TYPETEXT_H

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// type(object, text) through the object's interaction delegate.
SharedPtr<Object> typeTextImpl(SharedPtr<Object> object, const QString &text);
SharedPtr<Object> typeTextByObject(const ObjectList &args, const Class *);
SharedPtr<Object> typeTextByName(void **args, const Class *);
GlobalMethod *typeTextByNameMethod();
GlobalMethod *createTypeTextByObjectMethod(const Class *cls);
GlobalMethod *createTypeTextByObjectMethod(const QString &className);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TYPETEXT_H
