// Finding an item of a large list view: 100,000 rows of one column in a
// QStandardItemModel shown by a QListView offscreen; the last row by its
// path (getModelIndex) and by {type='QModelIndex' text=...} through the list
// view's hierarchy, each alternating with a bare QAbstractItemModel::match
// over the column. BENCH_RUNS (9) rounds, medians.
// Goal: both within 3x of the bare match.

#include "benchutils.h"

#include "clickorcheckitem.h"
#include "delegatefactory.h"
#include "modelindexobject.h"
#include "objecthierarchydelegate.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtwrapper.h"
#include "qtwrapperregistration.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

namespace {

// The row looked for is the last one, the worst case for a scan from the top.
constexpr int Rows = 100000;

// Divides as a double, so times below a millisecond keep their fraction.
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Starts at row 0 and stops after one hit; for the last row that means comparing the display text
// of all 100,000. Without a hit the index returned is invalid, which the checks in main tell apart
// from the expected one.
QModelIndex bareMatch(QAbstractItemModel *model, const QString &text)
{
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt loads its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Wexel::QtWrapper::Application adapter(false);
    Wexel::QtWrapper::initQtTypes();
    Wexel::QtWrapper::initQtFunctions();
    Wexel::QtWrapper::initQtDelegates();
    Wexel::QtClass::wrapClass(&QListView::staticMetaObject);

    // Declared before the view, so it is destroyed after it. The model owns the items put into it.
    QStandardItemModel model(Rows, 1);
    for (int row = 0; row < Rows; ++row)
        model.setItem(row, 0, new QStandardItem(QStringLiteral("Item %1").arg(row)));
    QListView view;
    // Lets the view take one size for all items instead of asking for 100,000 size hints.
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.show();
    // Handles the events pending from show() now, so they do not fall into the first timed lookup.
    QCoreApplication::processEvents();

    const QString text = QStringLiteral("Item %1").arg(Rows - 1);
    // The expected answer, taken straight from the model. Comparing with it checks the model and
    // column as well as the row.
    const QModelIndex last = model.index(Rows - 1, 0);
    const Wexel::SharedPtr<Wexel::Object> viewObject = Wexel::QtWrapper::wrapAndRegisterQObject(&view);
    Wexel::ObjectHierarchyDelegate *hierarchy = Wexel::getDelegate<Wexel::ObjectHierarchyDelegate>(viewObject->type());
    const Wexel::ObjectName name(QStringLiteral("{type='QModelIndex' text='%1'}").arg(text));

    const int rounds = Bench::runsFromEnvironment(9);
    QList<double> path, pathBare, lookup, lookupBare;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QModelIndex byPath = Wexel::QtWrapper::getModelIndex(&model, text, &view, nullptr);
        path.append(msSince(timer));
        timer.start();
        QModelIndex bare = bareMatch(&model, text);
        pathBare.append(msSince(timer));
        // Checked after both times are taken, so the comparison costs neither side anything. A
        // wrong row ends the program with status 2, as the time of a lookup that missed means
        // nothing.
        if (byPath != last || bare != last) {
            std::fprintf(stderr, "path lookup found row %d, bare match row %d\n", byPath.row(), bare.row());
            return 2;
        }

        timer.start();
        const Wexel::SharedPtr<Wexel::Object> item = hierarchy->objectByQualifiedName(viewObject, name);
        lookup.append(msSince(timer));
        timer.start();
        bare = bareMatch(&model, text);
        lookupBare.append(msSince(timer));
        // The delegate returns a wrapped object, so its model index is taken out first; that step
        // is not timed.
        if (Wexel::QtWrapper::retrieveModelIndex(item) != last || bare != last) {
            std::fprintf(stderr, "delegate lookup missed the last row\n");
            return 2;
        }
    }

    // Holds references to the lists above, not copies of them.
    const struct {
        const char *label;
        const QList<double> &ours;
        const QList<double> &bare;
    } results[] = {{"path", path, pathBare}, {"delegate", lookup, lookupBare}};
    for (const auto &r : results) {
        // The ratio is that of the two medians, not the median of the rounds' ratios: 12 ms
        // against 5 ms gives 2.4x and meets the goal. A missed goal is only printed; the exit
        // status stays 0.
        const double ours = Bench::median(r.ours);
        const double bare = Bench::median(r.bare);
        Bench::print(QStringLiteral("itemviewlookup_%1_ms").arg(QLatin1String(r.label)), ours, "ms");
        Bench::print(QStringLiteral("itemviewlookup_%1_bare_ms").arg(QLatin1String(r.label)), bare, "ms");
        Bench::print(QStringLiteral("itemviewlookup_%1_to_bare").arg(QLatin1String(r.label)), ours / bare, "x");
        std::printf("  goal <= 3x: %s\n", ours / bare <= 3 ? "met" : "missed");
    }
    return 0;
}
