#ifndef TAVLO_CALCULATORBASE_H
#define TAVLO_CALCULATORBASE_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <utility>

namespace Tavlo {

class Component;
class PackageManagerCore;

// The common state of the install and uninstall calculators: the resolved
// components in order and why each of them was resolved.
class CalculatorBase
{
    Q_DISABLE_COPY(CalculatorBase)

public:
    enum Resolution {
        Selection = 0,
        Replacement,
        UnneededVirtual,
        AsDependency,
        AsAutoDependency,
        DependenciesResolved,
        ByAlias
    };

    explicit CalculatorBase(PackageManagerCore *core);
    virtual ~CalculatorBase();

    virtual bool solve(const QList<Component *> &components) = 0;
    virtual QString resolutionText(const Component *component) const = 0;

    QList<Component *> resolvedComponents() const;
    QSet<QString> resolvedComponentNames() const;
    Resolution resolutionType(const Component *component) const;
    QString referencedComponent(const Component *component) const;
    void insertResolution(const Component *component, Resolution resolution,
                          const QString &referencedComponent = QString());
    QString error() const;

protected:
    virtual bool solveComponent(Component *component, const QString &version = QString()) = 0;

    // Appends to the resolved list and names, keeping both in step.
    void addResolved(Component *component);
    // Logs a failure as the install log's warnings are logged and appends it
    // to the error text.
    void appendError(const QString &message);

    PackageManagerCore *m_core;
    QString m_error;
    QList<Component *> m_resolvedComponents;
    QSet<QString> m_resolvedNames;
    QHash<QString, std::pair<Resolution, QString>> m_componentsForInstallationReason;
};

} // namespace Tavlo

#endif // TAVLO_CALCULATORBASE_H
