#pragma once

#include "argument.h"
#include "signature.h"

#include <QtGlobal>

namespace Wexel {

class Class;
class Constructor;
class Method;

// Records of the generated binding tables; offsets count bytes into the
// string pool, -1 is "none".
struct ArgumentDescriptor
{
    enum TypeKind : quint8 { ById = 0, ByName = 1, ByOwnerName = 2 };
    qint32 name;
    quint8 typeKind;
    qint32 type;
    quint32 attributeFlags;
    qint32 attributeCount;
    qint32 enumName;
};

struct ConstructorDescriptor
{
    qint32 argumentStart;
    qint32 argumentCount;
};

struct MethodDescriptor
{
    qint32 returnArgument;
    qint32 name;
    qint32 argumentCount;
    qint32 argumentStart;
    quint8 flags; // bit 0: static
};

// Builds a binding's constructors and methods from its constant tables when
// the class first asks; names resolve to classes and enums then. The tables
// are borrowed.
class WrapperCreator
{
public:
    WrapperCreator(const Class *owner, const char *strings, const ConstructorDescriptor *constructors,
                   const MethodDescriptor *methods, const qint32 *argumentIndexes,
                   const ArgumentDescriptor *arguments);

    Argument argumentFromDescriptor(const ArgumentDescriptor &descriptor) const;
    Signature signatureFromData(int start, int count) const;
    Constructor *createConstructor(int index) const;
    Method *createMethod(int index) const;

private:
    QString string(qint32 offset) const;
    void settleSuperClass() const;

    const Class *m_owner;
    const char *m_strings;
    const ConstructorDescriptor *m_constructors;
    const MethodDescriptor *m_methods;
    const qint32 *m_argumentIndexes;
    const ArgumentDescriptor *m_arguments;
};

} // namespace Wexel
