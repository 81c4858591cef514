// Figures for the install calculator over a large component graph: chains,
// diamonds and automatic dependencies, as a big SDK repository has them.

#include "binarymarker.h"
#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using Tavlo::Component;
using Tavlo::PackageManagerCore;

QString nameOf(int i)
{
    return QStringLiteral("org.example.sdk.c%1").arg(i);
}

// Groups of 20: a chain of 10 whose head also reaches its middle (a
// diamond), every group depending on the base group's head, the last five of
// each group depending automatically on the group's head, one head in three
// selected.
void buildGraph(PackageManagerCore *core, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *component = new Component(core);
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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = 10000;

    PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
    buildGraph(&core, count);

    // The first run also fills the name cache; the best of several runs is
    // the calculation itself.
    qint64 best = -1;
    int resolved = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!core.calculateComponentsToInstall()) {
            std::fprintf(stderr, "calculation failed: %s\n",
                         qPrintable(core.componentsToInstallError()));
            return 1;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
        resolved = int(core.orderedComponentsToInstall().size());
    }

    std::printf("install_calculator_components: %d components\n", count);
    std::printf("install_calculator_resolved: %d components\n", resolved);
    std::printf("install_calculator_time: %.2f ms\n", double(best) / 1e6);
    return 0;
}
