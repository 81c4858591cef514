#ifndef CALCULATORFIXTURE_H
#define CALCULATORFIXTURE_H

#include "componentfixture.h"

#include "calculatorbase.h"
#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QStringList>

// Small component graphs written as one line per component:
// "name|dependencies|automatic dependencies|installed version|version|flags",
// trailing fields optional; flags are letters: v virtual, f forced
// installation, e essential, u update available, c checked. The installed
// ones carry their dependencies as local dependencies too.
namespace CalculatorFixture {

inline QHash<QString, Tavlo::Component *> addComponents(Tavlo::PackageManagerCore *core,
                                                        const QStringList &lines)
{
    QHash<QString, Tavlo::Component *> byName;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'|');
        auto *component = new Tavlo::Component(core);
        const auto field = [&fields](int index) { return fields.value(index); };
        component->setValue(QStringLiteral("Name"), field(0));
        component->setValue(QStringLiteral("DisplayName"), field(0));
        component->setValue(QStringLiteral("Dependencies"), field(1));
        component->setValue(QStringLiteral("AutoDependOn"), field(2));
        component->setValue(QStringLiteral("Version"),
                            field(4).isEmpty() ? QStringLiteral("1.0") : field(4));
        const QString flags = field(5);
        if (flags.contains(u'v'))
            component->setValue(QStringLiteral("Virtual"), QStringLiteral("true"));
        if (flags.contains(u'f'))
            component->setValue(QStringLiteral("ForcedInstallation"), QStringLiteral("true"));
        if (flags.contains(u'e'))
            component->setValue(QStringLiteral("Essential"), QStringLiteral("true"));
        if (!field(3).isEmpty()) {
            component->setInstalled();
            component->setValue(QStringLiteral("InstalledVersion"), field(3));
            component->setValue(QStringLiteral("LocalDependencies"), field(1));
        }
        if (flags.contains(u'c'))
            component->setCheckState(Qt::Checked);
        // The updater keeps flat lists of its own.
        if (core->isUpdater())
            core->appendUpdaterComponent(component);
        else
            core->appendRootComponent(component);
        component->setUpdateAvailable(flags.contains(u'u'));
        byName.insert(field(0), component);
    }
    return byName;
}

// The calculator's resolved names in order.
inline QStringList names(const QList<Tavlo::Component *> &components)
{
    QStringList result;
    for (const Tavlo::Component *component : components)
        result.append(component->name());
    return result;
}

// Each resolved component as "name=resolution" or "name=resolution:reference".
inline QStringList reasons(const Tavlo::CalculatorBase &calculator)
{
    QStringList result;
    for (const Tavlo::Component *component : calculator.resolvedComponents()) {
        QString text = component->name() + u'=' + QString::number(calculator.resolutionType(component));
        const QString reference = calculator.referencedComponent(component);
        if (!reference.isEmpty())
            text += u':' + reference;
        result.append(text);
    }
    return result;
}

} // namespace CalculatorFixture

#endif // CALCULATORFIXTURE_H
