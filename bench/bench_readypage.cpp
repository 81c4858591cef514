// Figures for entering the summary page of the package manager over a large
// installation: 100 groups of 100 installed components, one new child per
// group to install and one installed child per group to remove. Set against
// the floor, alternately: two recursive filters accepting by a name-set
// lookup, with the sets read once, expanded in two views, and the same
// recalculation and space check. The ratio of the medians is the page's
// overhead.

#include "binarymarker.h"
#include "component.h"
#include "componentmodel.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "readyforinstallationpage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Tavlo::PackageManagerCore;

// Adds no behaviour of its own; it inherits the constructors, so that main() can put a wizard
// around the core and register the page under test with it.
class Wizard : public Tavlo::PackageManagerGui
{
public:
    using PackageManagerGui::PackageManagerGui;
    ~Wizard() override = default;
};

// The floor's filter: a row passes if its own component's name is in the set. Parents of passing
// rows stay visible through the recursive filtering that main() switches on. The set belongs to
// the caller, who must call invalidate() after changing it, because the proxy keeps its earlier
// verdicts.
class NameSetFilter : public QSortFilterProxyModel
{
public:
    // Must point to a set before a source model is attached, since filterAcceptsRow() follows it
    // without a null check.
    const QSet<QString> *names = nullptr;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The cast is unchecked, so the source model has to be a ComponentModel itself and not
        // another proxy over one.
        const auto *model = static_cast<const Tavlo::ComponentModel *>(sourceModel());
        const Tavlo::Component *component = model->componentFromIndex(model->index(row, 0, parent));
        return component && names->contains(component->name());
    }
};

// Takes a copy, so the caller's samples keep their order. The list must not be empty. 21 samples
// give the true middle, index 10; an even count gives the upper of the two middle values, such as
// index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Makes a component whose installed form has equal installed and available versions and starts out
// checked. Unchecking such a component later is what asks for its removal, while a new one starts
// without these values and is checked to be installed.
Tavlo::Component *makeComponent(PackageManagerCore *core, const QString &name, bool installed)
{
    auto *component = new Tavlo::Component(core);
    component->setValue(QStringLiteral("Name"), name);
    component->setValue(QStringLiteral("DisplayName"), name);
    component->setValue(QStringLiteral("Version"), QStringLiteral("1.0.0"));
    component->setValue(QStringLiteral("UncompressedSize"), QStringLiteral("1024"));
    if (installed) {
        component->setValue(QStringLiteral("InstalledVersion"), QStringLiteral("1.0.0"));
        component->setInstalled();
        component->setCheckState(Qt::Checked);
    }
    return component;
}

} // namespace

// Builds the component tree, makes the selections through the model and enters the page once
// untimed. Each round then times the page and the floor over the same core and model. Returns 1 as
// soon as a round's page is incomplete, or its recalculation or space check fails.
int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int groups = 100;
    const int perGroup = 100;
    const int rounds = 21;

    PackageManagerCore core(Tavlo::BinaryMarker::PackageManager, QList<Tavlo::OperationBlob>());
    core.setCheckAvailableSpace(true);
    QList<Tavlo::Component *> roots;
    QList<Tavlo::Component *> toInstall;
    QList<Tavlo::Component *> toRemove;
    for (int group = 0; group < groups; ++group) {
        const QString prefix = QStringLiteral("org.example.sdk.g%1").arg(group);
        Tavlo::Component *root = makeComponent(&core, prefix, true);
        // Starts at 1 because the root is the group's first installed component: the root and c1
        // to c99 make 100. The .new child comes on top and is not installed.
        for (int i = 1; i < perGroup; ++i) {
            Tavlo::Component *child = makeComponent(&core, prefix + QStringLiteral(".c%1").arg(i), true);
            root->appendComponent(child);
            if (i == 1)
                toRemove.append(child);
        }
        Tavlo::Component *added = makeComponent(&core, prefix + QStringLiteral(".new"), false);
        root->appendComponent(added);
        toInstall.append(added);
        core.appendRootComponent(root);
        roots.append(root);
    }
    Tavlo::ComponentModel *model = core.defaultComponentModel();
    // Announces the finished tree with its roots. The selections below look components up in the
    // model by name, so the tree has to be complete and announced first.
    emit core.finishAllComponentsReset(roots);
    // Goes through setData() with the check state role, as a click on a check box in a view does,
    // instead of setting the state on the component directly.
    const auto check = [model](Tavlo::Component *component, Qt::CheckState state) {
        model->setData(model->indexFromComponentName(component->name()), state, Qt::CheckStateRole);
    };
    for (Tavlo::Component *component : std::as_const(toInstall))
        check(component, Qt::Checked);
    for (Tavlo::Component *component : std::as_const(toRemove))
        check(component, Qt::Unchecked);

    Wizard wizard(&core);
    auto *page = new Tavlo::ReadyForInstallationPage(&core);
    wizard.setPage(PackageManagerCore::ReadyForInstallation, page);
    wizard.resize(800, 600);
    page->entering(); // the filters and views are made on the first visit

    NameSetFilter installFilter;
    NameSetFilter uninstallFilter;
    QSet<QString> installNames;
    QSet<QString> uninstallNames;
    // The filters keep these addresses, and each round assigns new contents to the same two sets,
    // so the pointers need no renewal.
    installFilter.names = &installNames;
    uninstallFilter.names = &uninstallNames;
    for (NameSetFilter *filter : { &installFilter, &uninstallFilter }) {
        // Keeps a parent whose child is accepted. Without it a .new child would vanish along with
        // its group's root when the root's own name is not in the set.
        filter->setRecursiveFilteringEnabled(true);
        filter->setSourceModel(model);
    }
    QTreeView installView;
    QTreeView uninstallView;
    installView.setModel(&installFilter);
    uninstallView.setModel(&uninstallFilter);

    std::vector<double> entries;
    std::vector<double> floors;
    int installed = 0;
    int removed = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        page->entering();
        entries.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Runs after the clock was read, and the timer restarts below, so this check counts
        // towards neither side.
        if (!page->isComplete()) {
            std::fprintf(stderr, "the page is not complete: %s\n", qPrintable(core.componentsToInstallError()));
            return 1;
        }

        timer.restart();
        const bool resolved = core.recalculateAllComponents();
        // Recalculation comes first because the name sets are its result. The filters are
        // invalidated after both sets are replaced, as a proxy cannot notice a changed set, and
        // the views expand last, over the rows that are then accepted.
        installNames = core.componentsToInstallNames();
        uninstallNames = core.componentsToUninstallNames();
        installFilter.invalidate();
        uninstallFilter.invalidate();
        installView.expandAll();
        uninstallView.expandAll();
        const bool space = core.checkAvailableSpace();
        floors.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!resolved || !space)
            return 1;
        // Kept from the last round for the printout, where they show the size of the selections;
        // one new and one unchecked child per group make 100 of each.
        installed = int(installNames.size());
        removed = int(uninstallNames.size());
    }

    const double entry = median(entries);
    const double floor = median(floors);
    std::printf("readypage_installed_components: %d components\n", groups * perGroup);
    std::printf("readypage_to_install: %d components\n", installed);
    std::printf("readypage_to_remove: %d components\n", removed);
    std::printf("readypage_entering_time: %.2f ms\n", entry);
    std::printf("readypage_floor_time: %.2f ms\n", floor);
    // 1.00 would mean that the page costs no more than the floor; 30 ms against 20 ms prints 1.50,
    // half as much again.
    std::printf("readypage_entering_vs_floor: %.2f ratio\n", entry / floor);
    return 0;
}
