#include "wrappercreator.h"

#include "class.h"
#include "constructor.h"
#include "enum.h"
#include "inspector.h"
#include "method.h"

namespace Wexel {

WrapperCreator::WrapperCreator(const Class *owner, const char *strings, const ConstructorDescriptor *constructors,
                               const MethodDescriptor *methods, const qint32 *argumentIndexes,
                               const ArgumentDescriptor *arguments)
    : m_owner(owner), m_strings(strings), m_constructors(constructors), m_methods(methods),
      m_argumentIndexes(argumentIndexes), m_arguments(arguments)
{
}

QString WrapperCreator::string(qint32 offset) const
{
    return offset < 0 ? QString() : QString::fromUtf8(m_strings + offset);
}

// super() resolves the super class when it is still unset.
void WrapperCreator::settleSuperClass() const
{
    if (m_owner)
        m_owner->super();
}

Argument WrapperCreator::argumentFromDescriptor(const ArgumentDescriptor &descriptor) const
{
    Inspector *inspector = Inspector::self();
    const Class *type = nullptr;
    const Enum *e = nullptr;
    if (descriptor.typeKind == ArgumentDescriptor::ById) {
        type = inspector->type(descriptor.type);
    } else {
        QString name = string(descriptor.type);
        if (descriptor.typeKind == ArgumentDescriptor::ByOwnerName && m_owner)
            name = m_owner->realType(name);
        type = inspector->type(name);
        const int scope = name.indexOf(QLatin1String(Class::ScopeSeparator));
        if (!type && scope >= 0 && descriptor.enumName < 0) {
            // "Qt::TimerType" names an enum of the class "Qt".
            type = inspector->type(name.left(scope));
            if (type)
                e = type->enumerator(name.mid(scope + 2));
        }
    }
    if (descriptor.enumName >= 0)
        e = inspector->enumerator(string(descriptor.enumName));
    return Argument(string(descriptor.name), type, e, descriptor.attributeFlags, descriptor.attributeCount);
}

Signature WrapperCreator::signatureFromData(int start, int count) const
{
    Signature signature;
    for (int k = 0; k < count; ++k)
        signature.append(argumentFromDescriptor(m_arguments[m_argumentIndexes[start + k]]));
    return signature;
}

Constructor *WrapperCreator::createConstructor(int index) const
{
    settleSuperClass();
    const ConstructorDescriptor &c = m_constructors[index];
    return new Constructor(m_owner, signatureFromData(c.argumentStart, c.argumentCount), index);
}

Method *WrapperCreator::createMethod(int index) const
{
    settleSuperClass();
    const Class *super = m_owner ? m_owner->super() : nullptr;
    const MethodDescriptor &m = m_methods[index - (super ? super->numMethods() : 0)];
    return new Method(m_owner, argumentFromDescriptor(m_arguments[m.returnArgument]), string(m.name),
                      signatureFromData(m.argumentStart, m.argumentCount), m.flags & 1, index);
}

} // namespace Wexel
