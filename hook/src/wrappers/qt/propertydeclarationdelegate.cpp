#include "propertydeclarationdelegate.h"

#include "delegatefactory.h"
#include "propertydeclaration.h"

namespace Wexel {
namespace QtWrapper {

using Builder = PropertyDeclarationDelegate::Builder;
using DelegateImpl = PropertyDeclarationDelegate::DelegateImpl;

Builder &Builder::property(const QString &typeName, const QString &name, const QString &getter,
                           const QString &setter)
{
    m_declarations << new PropertyDeclaration(m_className, typeName, name, getter, setter, false, false);
    return *this;
}

Builder &Builder::readonlyProperty(const char *typeName, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return property(QString::fromLatin1(typeName), n, n, QString());
}

Builder &Builder::getSetProperty(const char *typeName, const char *name)
{
    const QString n = QString::fromLatin1(name);
    QString setter = n;
    if (!setter.isEmpty())
        setter[0] = setter.at(0).toUpper();
    return property(QString::fromLatin1(typeName), n, n, QStringLiteral("set") + setter);
}

DelegateImpl *Builder::build()
{
    auto *previous = static_cast<StaticPropertyDelegate *>(
        DelegateFactory::self()->delegate(m_className, Delegate::StaticProperty));
    auto *built = new DelegateImpl(m_className, m_declarations, previous);
    m_declarations.clear();
    return built;
}

DelegateImpl::DelegateImpl(const QString &className, const QList<PropertyDeclaration *> &declarations,
                           StaticPropertyDelegate *previous)
    : StaticPropertyDelegate(className), m_declarations(declarations), m_previous(previous)
{
}

DelegateImpl::~DelegateImpl()
{
    qDeleteAll(m_declarations);
}

int DelegateImpl::numProperties()
{
    return int(m_declarations.size()) + (m_previous ? m_previous->numProperties() : 0);
}

const PropertyDeclaration *DelegateImpl::propertyDeclaration(int index)
{
    if (index >= 0 && index < m_declarations.size())
        return m_declarations.at(index);
    if (m_previous && index >= m_declarations.size())
        return m_previous->propertyDeclaration(index - int(m_declarations.size()));
    return nullptr;
}

} // namespace QtWrapper
} // namespace Wexel
