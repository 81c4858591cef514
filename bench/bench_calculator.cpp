// Figures for the install calculator over a large component graph: chains,
// diamonds and automatic dependencies, as a big SDK repository has them.

#include "binarymarker.h"
#include "calculatorgraph.h"
#include "component.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "packagesource.h"
#include "update.h"
#include "updatesinfo.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Tavlo::PackageManagerCore;
using CalculatorGraph::buildGraph;

// An Updates.xml of count packages below "sdk": groups of width
// packages, each group a child of the root, every package of a group
// depending on the group. With one group as wide as everything, that group
// is one parent of all packages.
QByteArray updatesXml(int count, int width)
{
    QByteArray xml = "<Updates><ApplicationName>{AnyApplication}</ApplicationName>"
                     "<ApplicationVersion>1.0.0</ApplicationVersion>";
    const auto package = [&xml](const QString &name, const QString &dependencies) {
        xml += QStringLiteral("<PackageUpdate><Name>%1</Name><DisplayName>%1</DisplayName>"
                              "<Version>1.0</Version><ReleaseDate>2024-01-01</ReleaseDate>"
                              "<Dependencies>%2</Dependencies></PackageUpdate>")
                   .arg(name, dependencies).toUtf8();
    };
    package(QStringLiteral("sdk"), QString());
    for (int i = 1; i < count; ++i) {
        const QString group = QStringLiteral("sdk.g%1").arg((i - 1) / width);
        if ((i - 1) % width == 0)
            package(group, QString());
        else
            package(group + QStringLiteral(".c%1").arg(i), group);
    }
    xml += "</Updates>";
    return xml;
}

// Best time in ms of building the tree of those packages, parsing excluded.
double treeBuildTime(int count, int width)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Updates.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(updatesXml(count, width)) < 0)
        return -1;
    file.close();
    LumoUpdater::UpdatesInfo info;
    info.setFileName(file.fileName());
    info.parseFile();
    const Tavlo::PackageSource source(QUrl::fromLocalFile(dir.path()), 0);
    std::vector<LumoUpdater::Update> updates;
    updates.reserve(info.updateInfoCount());
    for (int i = 0; i < info.updateInfoCount(); ++i)
        updates.emplace_back(source, info.updateInfo(i));
    QList<LumoUpdater::Update *> remotes;
    for (LumoUpdater::Update &update : updates)
        remotes.append(&update);

    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
        QElapsedTimer timer;
        timer.start();
        if (!core.fetchPackagesTree(remotes, {})
            || core.components(PackageManagerCore::All).size() != count) {
            std::fprintf(stderr, "tree build failed: %s\n", qPrintable(core.error()));
            return -1;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return double(best) / 1e6;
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

    // Building the tree should grow about linearly with the package count,
    // for a nested tree and for one parent with every package as child.
    Tavlo::MessageBoxHandler::instance()->setDefaultAction(Tavlo::MessageBoxHandler::Reject);
    const double nestedHalf = treeBuildTime(count / 2, 100);
    const double nested = treeBuildTime(count, 100);
    const double flat = treeBuildTime(count, count);
    if (nestedHalf < 0 || nested < 0 || flat < 0)
        return 1;
    std::printf("tree_build_packages: %d packages\n", count);
    std::printf("tree_build_time: %.2f ms\n", nested);
    std::printf("tree_build_growth_from_half: %.2f ratio\n", nested / nestedHalf);
    std::printf("tree_build_one_parent_time: %.2f ms\n", flat);
    return 0;
}
