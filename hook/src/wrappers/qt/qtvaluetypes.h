#ifndef WEXEL_QTVALUETYPES_H
#define WEXEL_QTVALUETYPES_H

#include <QtCore/QVariant>

namespace Wexel {

class Class;

namespace QtWrapper {

// A Qt value type that script value classes hold: their native pointer is
// the address of one such value. The order of valueTypes() is the order in
// which the conversions try them.
struct ValueType
{
    const char *className;
    int metaType;
    // A new heap copy of the variant's value, converted as the variant converts.
    void *(*fromVariant)(const QVariant &variant);
    QVariant (*toVariant)(const void *value);
    // A new default value, for a call's result.
    void *(*create)();
    void (*destroy)(void *value);
    // The held value is not of the meta type (a "QModelIndex" object holds a
    // persistent index): calls pass and read a converted copy.
    bool converted = false;
};

const QList<ValueType> &valueTypes();
// The entry of a meta type id, or null.
const ValueType *valueTypeOfMetaType(int metaType);
// A new value as a script object of the entry's class holds it, for a value
// of a converted entry's meta type; null for any other meta type, whose own
// copy is what the class holds.
void *convertedCopy(int metaType, const void *value);
// The reverse: the variant of what such an object holds; invalid for any
// other meta type.
QVariant convertedVariant(int metaType, const void *held);
// The class registered under the entry's name, looked up anew each time:
// the value classes may register after the first call.
const Class *valueClass(const ValueType &type);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTVALUETYPES_H
