#ifndef TAVLO_INSTALLERCALCULATOR_H
#define TAVLO_INSTALLERCALCULATOR_H

#include "calculatorbase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace Tavlo {

class ComponentAlias;

// Turns the marked components into the ordered list to install: dependencies
// first, then the components, then the automatic dependencies they bring.
class InstallerCalculator : public CalculatorBase
{
    Q_DECLARE_TR_FUNCTIONS(InstallerCalculator)

public:
    InstallerCalculator(PackageManagerCore *core,
                        const QHash<QString, QStringList> &autoDependencyComponentHash);
    ~InstallerCalculator() override;

    bool solve();
    bool solve(const QList<Component *> &components) override;
    // Adds the components of the aliases, each after the aliases it requires.
    bool solve(const QList<ComponentAlias *> &aliases);
    QString resolutionText(const Component *component) const override;

protected:
    bool solveComponent(Component *component, const QString &version = QString()) override;

private:
    bool solveAlias(ComponentAlias *alias);
    bool addComponentsFromAlias(ComponentAlias *alias);
    bool updateCheckState(Component *component, Qt::CheckState state);
    void addComponentForInstall(Component *component, const QString &version = QString());
    QSet<Component *> autodependencyComponents();
    QString recursionError(const Component *component) const;
    bool isAutoDependOn(const Component *component);

    QHash<Component *, QSet<Component *>> m_visitedComponents;
    QList<const Component *> m_pendingForAutoScan;
    QSet<const Component *> m_pendingForAutoScanSet;
    // Names of the aliases whose components were added.
    QSet<QString> m_componentAliases;
    QHash<QString, QStringList> m_autoDependencyComponentHash;
    // The installed packages' names, read once per calculation for the
    // automatic-dependency test.
    QSet<QString> m_installedNames;
    bool m_installedNamesRead = false;
};

} // namespace Tavlo

#endif // TAVLO_INSTALLERCALCULATOR_H
