#include "calculatorbase.h"

#include "component.h"
#include "globals.h"

namespace Tavlo {

CalculatorBase::CalculatorBase(PackageManagerCore *core)
    : m_core(core)
{
}

CalculatorBase::~CalculatorBase() = default;

QList<Component *> CalculatorBase::resolvedComponents() const
{
    return m_resolvedComponents;
}

QSet<QString> CalculatorBase::resolvedComponentNames() const
{
    return m_resolvedNames;
}

CalculatorBase::Resolution CalculatorBase::resolutionType(const Component *component) const
{
    return m_componentsForInstallationReason.value(component->name(),
                                                   { Selection, QString() }).first;
}

QString CalculatorBase::referencedComponent(const Component *component) const
{
    return m_componentsForInstallationReason.value(component->name()).second;
}

void CalculatorBase::insertResolution(const Component *component, Resolution resolution,
                                      const QString &referencedComponent)
{
    // The first reason recorded for a component is the one it keeps.
    if (m_componentsForInstallationReason.contains(component->name()))
        return;
    m_componentsForInstallationReason.insert(component->name(),
                                             { resolution, referencedComponent });
}

QString CalculatorBase::error() const
{
    return m_error;
}

void CalculatorBase::addResolved(Component *component)
{
    m_resolvedComponents.append(component);
    m_resolvedNames.insert(component->name());
}

void CalculatorBase::appendError(const QString &message)
{
    qCWarning(lcInstallerInstallLog).noquote() << message;
    m_error.append(message);
}

} // namespace Tavlo
