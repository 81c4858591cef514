#ifndef TAVLO_UNINSTALLERCALCULATOR_H
#define TAVLO_UNINSTALLERCALCULATOR_H

#include "calculatorbase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace Tavlo {

// Turns the components to remove into every installed component that must go
// with them: dependants first, then automatic dependants, then the virtual
// components nothing needs any more.
class UninstallerCalculator : public CalculatorBase
{
    Q_DECLARE_TR_FUNCTIONS(UninstallerCalculator)

public:
    UninstallerCalculator(PackageManagerCore *core,
                          const QHash<QString, QStringList> &autoDependencyComponentHash,
                          const QHash<QString, QStringList> &localDependencyComponentHash,
                          const QStringList &localVirtualComponents);
    ~UninstallerCalculator() override;

    bool solve(const QList<Component *> &components) override;
    QString resolutionText(const Component *component) const override;

protected:
    bool solveComponent(Component *component, const QString &version = QString()) override;

private:
    bool appendVirtualComponentsToUninstall();
    bool isRequiredVirtualPackage(Component *component);
    Component *componentByPlainName(const QString &name) const;

    QHash<QString, QStringList> m_autoDependencyComponentHash;
    QHash<QString, QStringList> m_localDependencyComponentHash;
    QStringList m_localVirtualComponents;
};

} // namespace Tavlo

#endif // TAVLO_UNINSTALLERCALCULATOR_H
