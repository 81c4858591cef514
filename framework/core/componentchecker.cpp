#include "componentchecker.h"

#include "component.h"
#include "packagemanagercore.h"

namespace Tavlo {

namespace ComponentChecker {

QStringList checkComponent(Component *component)
{
    QStringList checkResult;
    if (!component)
        return checkResult;
    PackageManagerCore *core = component->packageManagerCore();
    if (!core)
        return checkResult;

    const QString name = component->name();
    const bool hasChildren = component->childCount() != 0;
    const QString defaultValue = component->variables().value(QStringLiteral("Default"));
    const bool defaultIsScript = defaultValue.compare(QLatin1String("script"),
                                                      Qt::CaseInsensitive) == 0;
    const bool defaultIsTrue = defaultValue.compare(QLatin1String("true"),
                                                    Qt::CaseInsensitive) == 0;
    const QStringList autoDependencies = component->autoDependencies();
    const bool hasAutoDependencies = !autoDependencies.isEmpty();
    const bool hasDependees = !core->dependees(component).isEmpty();
    // The "Default" warnings come in pairs: a script value, then "true".
    const auto addDefaultWarnings = [&](const char *situation) {
        if (defaultIsScript) {
            checkResult << QString::fromLatin1("Component %1 specifies script value for "
                "\"Default\" property %2").arg(name, QLatin1String(situation));
        }
        if (defaultIsTrue) {
            checkResult << QString::fromLatin1("Component %1 specifies \"Default\" property %2")
                               .arg(name, QLatin1String(situation));
        }
    };

    if (hasChildren && !component->archives().isEmpty()) {
        checkResult << QString::fromLatin1("Component %1 contains data to be installed while "
            "having child components. This may not work properly.").arg(name);
    }
    if (hasAutoDependencies) {
        if (component->forcedInstallation()) {
            checkResult << QString::fromLatin1("Component %1 specifies \"ForcedInstallation\" "
                "property together with \"AutoDependOn\" list. This combination of states may "
                "not work properly.").arg(name);
        }
        addDefaultWarnings("together with \"AutoDependOn\" list. This combination of states "
                           "may not work properly.");
        if (hasDependees) {
            checkResult << QString::fromLatin1("Other components depend on auto dependent "
                "component %1. This may not work properly.").arg(name);
        }
    }

    if (!core->isInstaller())
        return checkResult;

    if (component->isTristate()) {
        addDefaultWarnings("while not being a leaf node. The \"Default\" property will get a "
                           "\"false\" value.");
    }
    if (!component->isCheckable()) {
        addDefaultWarnings("while being not checkable. The \"Default\" property will get a "
                           "\"false\" value.");
    }
    if (hasChildren) {
        if (hasAutoDependencies) {
            checkResult << QString::fromLatin1("Component %1 auto depends on other components "
                "while having child components. This will not work properly.").arg(name);
        }
        if (!component->dependencies().isEmpty()) {
            checkResult << QString::fromLatin1("Component %1 depends on other components while "
                "having child components. This will not work properly.").arg(name);
        }
        if (hasDependees) {
            checkResult << QString::fromLatin1("Other components depend on component %1 which "
                "has child components. This will not work properly.").arg(name);
        }
    }

    const QList<Component *> all = core->components(PackageManagerCore::All);
    for (const QString &autoDependency : autoDependencies) {
        Component *found = PackageManagerCore::componentByName(autoDependency, all);
        if (found && found->childCount() != 0) {
            checkResult << QString::fromLatin1("Component %1 auto depends on component %2 which "
                "has children components. This will not work properly.").arg(name, found->name());
        }
    }
    return checkResult;
}

} // namespace ComponentChecker

} // namespace Tavlo
