// Figures for the component selection page of a shown wizard over 10,000
// components (100 groups of 100 with chains, cross-group and automatic
// dependencies). Each figure is set against a floor of Qt's own parts doing
// the same visible work: a QStandardItemModel with automatic tristate behind
// a QSortFilterProxyModel in a QTreeView. Runs alternate; medians count.

#include "binarymarker.h"
#include "component.h"
#include "componentselectionpage.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Tavlo::Component;
using Tavlo::PackageManagerCore;

// The same tree is built twice, once as components behind the wizard's page and once as plain
// items behind a proxy model and a tree view. Each round then times three actions on both sides:
// checking and unchecking a leaf, searching and clearing, and entering the page. Every action ends
// in the state it started from, because the next one and the next round build on it. All times
// include the event processing that follows, so layout and painting count.
const int Groups = 100;
// Counts the group itself, which is why the loops stop at GroupSize - 1: each group has 99
// children, c0 to c98, and 100 times 100 gives the 10,000 components reported.
const int GroupSize = 100;
// Among the display names this fits c5 and c50 to c59, which makes 11 children per group and 1,100
// in all.
const QString SearchPattern = QStringLiteral("c5*");

// Takes over the base constructors and adds no behaviour of its own.
class Wizard : public Tavlo::PackageManagerGui
{
public:
    using PackageManagerGui::PackageManagerGui;
    ~Wizard() override = default;
};

QString groupName(int group)
{
    return QStringLiteral("org.example.sdk.g%1").arg(group);
}

// Extends the group's name, so child 7 of group 3 is org.example.sdk.g3.c7. Dependencies are
// written with these names and can therefore point to components that are created later.
QString childName(int group, int child)
{
    return groupName(group) + QStringLiteral(".c%1").arg(child);
}

// Within a group a chain of ten whose head also reaches its middle, the
// head depending on the first group's head, the last five depending
// automatically on the head; one head in three selected; every tenth group
// expanded by default.
void buildTree(PackageManagerCore *core)
{
    for (int group = 0; group < Groups; ++group) {
        auto *parent = new Component(core);
        parent->setValue(QStringLiteral("Name"), groupName(group));
        parent->setValue(QStringLiteral("DisplayName"), QStringLiteral("Group %1").arg(group));
        parent->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
        // expandFloorDefaults() opens the same rows, 0, 10 and so on up to 90. Both must change
        // together or the two views show different amounts of rows.
        if (group % 10 == 0)
            parent->setValue(QStringLiteral("ExpandedByDefault"), QStringLiteral("true"));
        for (int child = 0; child < GroupSize - 1; ++child) {
            auto *component = new Component(core);
            component->setValue(QStringLiteral("Name"), childName(group, child));
            component->setValue(QStringLiteral("DisplayName"), QStringLiteral("c%1 of %2").arg(child).arg(group));
            component->setValue(QStringLiteral("Version"), QStringLiteral("1.0.%1").arg(child % 7));
            QStringList dependencies;
            // c0 to c8 each name their successor, so the chain ends at c9 and has ten members.
            if (child < 9)
                dependencies.append(childName(group, child + 1));
            if (child == 0) {
                // A second way to c5, past c1 to c4, with a version condition. It is met, since c5
                // has version 1.0.5.
                dependencies.append(childName(group, 5) + QStringLiteral(":>=1.0"));
                // Group 0 is left out because its head would otherwise depend on itself.
                if (group > 0)
                    dependencies.append(childName(0, 0));
            }
            // With a group size of 100 this holds for c94 to c98.
            if (child >= GroupSize - 6)
                component->setValue(QStringLiteral("AutoDependOn"), childName(group, 0));
            component->setValue(QStringLiteral("Dependencies"), dependencies.join(QLatin1String(", ")));
            // True for the groups 0, 3, 6 up to 99, so 34 heads start out selected.
            if (child == 0 && group % 3 == 0)
                component->setCheckState(Qt::Checked);
            parent->appendComponent(component);
        }
        // The group is handed over only when its children are attached, so the core receives a
        // complete subtree.
        core->appendRootComponent(parent);
    }
}

// The same tree, as Qt's own model holds it.
void buildFloorModel(QStandardItemModel *model)
{
    for (int group = 0; group < Groups; ++group) {
        auto *parent = new QStandardItem(QStringLiteral("Group %1").arg(group));
        parent->setCheckable(true);
        parent->setAutoTristate(true);
        for (int child = 0; child < GroupSize - 1; ++child) {
            auto *item = new QStandardItem(QStringLiteral("c%1 of %2").arg(child).arg(group));
            item->setCheckable(true);
            // The same condition as in buildTree(), so that both trees start with the same leaves
            // checked.
            item->setCheckState(child == 0 && group % 3 == 0 ? Qt::Checked : Qt::Unchecked);
            parent->appendRow(item);
        }
        // Children added to an item outside a model cause no model signals. Appending the finished
        // group therefore announces one new row instead of a hundred.
        model->appendRow(parent);
    }
}

// The view needs its model before this call. Setting a model or collapsing all rows loses the
// expanded state, so this is called again after each of them.
void expandFloorDefaults(QTreeView *view)
{
    view->expand(view->model()->index(0, 0));
    for (int group = 0; group < Groups; group += 10)
        view->expand(view->model()->index(group, 0));
}

// Handlers may post further events, such as a delayed layout that leads to a repaint. Several
// passes give such follow-up work a chance to run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The events are processed before the clock is read, so work that the action merely scheduled is
// charged to it. The result is in milliseconds.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    settle();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy, so sorting leaves the caller's list in the order of the rounds. The list must not
// be empty. Of 15 values it returns the one at index 7; an even number of values would give the
// upper of the middle two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Divides the two medians rather than taking the median of the ratios per round. A value above 1
// means that the page takes longer than the floor.
void report(const char *name, const std::vector<double> &ours, const std::vector<double> &floor)
{
    const double a = median(ours);
    const double b = median(floor);
    std::printf("component_selection_%s_time: %.2f ms\n", name, a);
    std::printf("component_selection_%s_floor_time: %.2f ms\n", name, b);
    std::printf("component_selection_%s_vs_floor: %.2f ratio\n", name, a / b);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = 15;

    PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
    buildTree(&core);
    Wizard wizard(&core);
    auto *page = new Tavlo::ComponentSelectionPage(&core);
    wizard.setPage(PackageManagerCore::ComponentSelection, page);
    wizard.setPage(PackageManagerCore::ReadyForInstallation, new Tavlo::PackageManagerPage(&core));
    wizard.setStartId(PackageManagerCore::ComponentSelection);
    // Signals are public in Qt, so main() can emit this one itself and pass on the root components
    // built above. It does so before the wizard is first shown.
    emit core.finishAllComponentsReset(core.components(PackageManagerCore::Root));
    wizard.show();
    wizard.restart();
    settle();
    auto *tree = page->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("SearchLineEdit"));
    // findChild() gives null when no child has the type and object name, and both pointers are
    // used without a further check below.
    if (!tree || !search || wizard.currentId() != PackageManagerCore::ComponentSelection) {
        std::fprintf(stderr, "the component selection page is not shown\n");
        return 1;
    }
    // A leaf of an expanded group, found by its text as a user sees it; each
    // entry of the page gives the view new indexes.
    const auto findLeaf = [tree] {
        // The search starts at top-level row 10, descends into children and stops at the first
        // hit. Without a wrap flag, the rows above the start are not looked at.
        const QModelIndexList leaves = tree->model()->match(tree->model()->index(10, 0),
            Qt::DisplayRole, QStringLiteral("c42 of 10"), 1, Qt::MatchExactly | Qt::MatchRecursive);
        return leaves.isEmpty() ? QModelIndex() : leaves.first();
    };

    QStandardItemModel floorModel;
    buildFloorModel(&floorModel);
    QSortFilterProxyModel floorProxy;
    // Recursive filtering keeps a group visible when one of its children matches; the other
    // setting keeps the children of a matching group. Both are set before the source model, so the
    // first filtering already uses them.
    floorProxy.setRecursiveFilteringEnabled(true);
    floorProxy.setAutoAcceptChildRows(true);
    floorProxy.setSourceModel(&floorModel);
    QTreeView floorView;
    // An equal window size keeps the painted area of the two sides comparable.
    floorView.resize(wizard.size());
    floorView.show();
    floorView.setModel(&floorProxy);
    expandFloorDefaults(&floorView);
    settle();
    const QPersistentModelIndex floorLeaf = floorProxy.index(42, 0, floorProxy.index(10, 0));

    std::vector<double> checks, floorChecks, searches, floorSearches, entries, floorEntries;
    for (int round = 0; round < rounds; ++round) {
        // Looked up before the timed part, so the recursive search is not counted as part of the
        // check.
        const QModelIndex leaf = findLeaf();
        if (!leaf.isValid()) {
            std::fprintf(stderr, "no leaf \"c42 of 10\" in the tree\n");
            return 1;
        }
        checks.push_back(timed([&] {
            tree->model()->setData(leaf, Qt::Checked, Qt::CheckStateRole);
            // Lets the checked state reach the screen. Without this pause both changes could be
            // merged into a single repaint.
            settle();
            tree->model()->setData(leaf, Qt::Unchecked, Qt::CheckStateRole);
        }));
        floorChecks.push_back(timed([&] {
            floorProxy.setData(floorLeaf, Qt::Checked, Qt::CheckStateRole);
            // Plain Qt items know nothing of dependencies, so the floor adds the core's own
            // recalculation after each change.
            core.recalculateAllComponents();
            settle();
            floorProxy.setData(floorLeaf, Qt::Unchecked, Qt::CheckStateRole);
            core.recalculateAllComponents();
        }));

        searches.push_back(timed([&] {
            search->setText(SearchPattern);
            settle();
            search->clear();
        }));
        floorSearches.push_back(timed([&] {
            floorProxy.setFilterWildcard(SearchPattern);
            // The proxy only filters. Opening every remaining group by hand makes the matches
            // visible in the floor view.
            floorView.collapseAll();
            for (int row = 0; row < floorProxy.rowCount(); ++row)
                floorView.expand(floorProxy.index(row, 0));
            settle();
            // An empty pattern accepts every row again; the lines after it bring back the default
            // expansion for the next measurement.
            floorProxy.setFilterWildcard(QString());
            floorView.collapseAll();
            expandFloorDefaults(&floorView);
        }));

        entries.push_back(timed([&] { wizard.restart(); }));
        floorEntries.push_back(timed([&] {
            // QTreeView ignores a model it already has, so the model is taken away first to force
            // a full rebuild.
            floorView.setModel(nullptr);
            floorView.setModel(&floorProxy);
            expandFloorDefaults(&floorView);
        }));
    }
    // Had one of the restarts ended on another page, the times would belong to that page, so
    // nothing is printed.
    if (wizard.currentId() != PackageManagerCore::ComponentSelection) {
        std::fprintf(stderr, "the wizard left the page\n");
        return 1;
    }

    std::printf("component_selection_components: %d components\n", Groups * GroupSize);
    report("check", checks, floorChecks);
    report("search", searches, floorSearches);
    report("enter", entries, floorEntries);
    return 0;
}
