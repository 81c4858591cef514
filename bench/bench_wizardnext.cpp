// Figures for the wizard's Next over a large component graph: the page
// before the licence page asks the calculator whether there are licences to
// show. A visit of that page (becoming current, then Next) after one check
// change is set against one recalculation of all components, alternately;
// the ratio of the medians is the visit's overhead.

#include "binarymarker.h"
#include "calculatorgraph.h"
#include "component.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Tavlo::PackageManagerCore;

// Adds no behaviour, only the base's constructors and a public destructor, so that main can keep
// the wizard on the stack.
class Wizard : public Tavlo::PackageManagerGui
{
public:
    using PackageManagerGui::PackageManagerGui;
    ~Wizard() override = default;
};

// Sorts its own copy, so the caller's order is kept. The values must not be empty. With 31 of them
// the result is the 16th smallest; an even count would give the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which picks the platform plugin. No
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = 10000;
    const int rounds = 31;

    PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
    CalculatorGraph::buildGraph(&core, count);
    Tavlo::Component *toggled = core.componentByName(CalculatorGraph::nameOf(20));
    if (!toggled) {
        std::fprintf(stderr, "graph has no component %s\n", qPrintable(CalculatorGraph::nameOf(20)));
        return 1;
    }

    Wizard wizard(&core);
    wizard.setPage(PackageManagerCore::ComponentSelection, new Tavlo::PackageManagerPage(&core));
    wizard.setPage(PackageManagerCore::LicenseCheck, new Tavlo::PackageManagerPage(&core));
    wizard.setPage(PackageManagerCore::ReadyForInstallation, new Tavlo::PackageManagerPage(&core));
    wizard.setStartId(PackageManagerCore::ComponentSelection);

    // Counts calculations from visits and from direct calls alike, so it is reset just before a
    // visit and read before the recalculation that follows.
    int calculations = 0;
    QObject::connect(&core, &PackageManagerCore::aboutCalculateComponentsToInstall,
                     [&calculations] { ++calculations; });
    const auto toggle = [toggled] {
        toggled->setCheckState(toggled->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };

    std::vector<double> visits;
    std::vector<double> recalculations;
    int calculationsPerVisit = 0;
    for (int round = 0; round < rounds; ++round) {
        // Both halves of a round begin with a check change made off the clock, so neither is timed
        // on an unchanged selection. The second toggle undoes the first.
        toggle();
        calculations = 0;
        QElapsedTimer timer;
        timer.start();
        // Makes the start page current again, so entering that page is part of the visit's time
        // along with Next.
        wizard.restart();
        wizard.next();
        visits.push_back(double(timer.nsecsElapsed()) / 1e6);
        calculationsPerVisit = calculations;
        // Next must pass over the licence page, as this graph is expected to have no licences to
        // show. Stopping anywhere else would mean a different path was timed.
        if (wizard.currentId() != PackageManagerCore::ReadyForInstallation) {
            std::fprintf(stderr, "Next went to %x\n", wizard.currentId());
            return 1;
        }

        toggle();
        timer.restart();
        if (!core.recalculateAllComponents()) {
            std::fprintf(stderr, "calculation failed: %s\n", qPrintable(core.componentsToInstallError()));
            return 1;
        }
        recalculations.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double visit = median(visits);
    const double recalculation = median(recalculations);
    std::printf("wizard_next_components: %d components\n", count);
    std::printf("wizard_next_visit_time: %.2f ms\n", visit);
    std::printf("wizard_next_recalculation_time: %.2f ms\n", recalculation);
    std::printf("wizard_next_calculations_per_visit: %d calculations\n", calculationsPerVisit);
    // A ratio near 1 means that the visit costs about as much as one recalculation.
    std::printf("wizard_next_visit_vs_recalculation: %.2f ratio\n", visit / recalculation);
    return 0;
}
