#ifndef TAVLO_BENCH_CALCULATORGRAPH_H
#define TAVLO_BENCH_CALCULATORGRAPH_H

#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The large component graph the calculator benchmarks share.
namespace CalculatorGraph {

inline QString nameOf(int i)
{
    return QStringLiteral("org.example.sdk.c%1").arg(i);
}

// Groups of 20: a chain of 10 whose head also reaches its middle (a
// diamond), every group depending on the base group's head, the last five of
// each group depending automatically on the group's head, one head in three
// selected.
inline void buildGraph(Tavlo::PackageManagerCore *core, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *component = new Tavlo::Component(core);
        component->setValue(QStringLiteral("Name"), nameOf(i));
        component->setValue(QStringLiteral("DisplayName"), nameOf(i));
        component->setValue(QStringLiteral("Version"), QStringLiteral("1.0.%1").arg(i % 7));
        const int group = i / 20;
        const int inGroup = i % 20;
        QStringList dependencies;
        if (inGroup < 9)
            dependencies.append(nameOf(i + 1));
        if (inGroup == 0) {
            dependencies.append(nameOf(i + 5) + QStringLiteral(":>=1.0"));
            if (group > 0)
                dependencies.append(nameOf(0));
        }
        if (inGroup >= 15) {
            component->setValue(QStringLiteral("AutoDependOn"), nameOf(group * 20));
            if (inGroup < 19)
                dependencies.append(nameOf(i + 1));
        }
        component->setValue(QStringLiteral("Dependencies"), dependencies.join(QLatin1String(", ")));
        if (inGroup == 0 && group % 3 == 0)
            component->setCheckState(Qt::Checked);
        core->appendRootComponent(component);
    }
}

} // namespace CalculatorGraph

#endif // TAVLO_BENCH_CALCULATORGRAPH_H
