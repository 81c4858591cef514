// Figures for the object lookup: 10,000 leaves under 10 windows of 10
// groups, behind a top-level delegate over a QObject tree. Dotted lookups
// with the cache off run against a bare walk (one direct-child search per
// segment); symbolic lookups through a 10,000-entry map run against the
// dotted ones; and the printable form of a name the map does not hold, also
// against a map of multi-property names.
// Each pair runs alternately; the figures are medians per lookup.

#include "inspector.h"
#include "objectmap.h"
#include "qobjecttree.h"

#include "benchutils.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

#include <functional>

using namespace Wexel;
using namespace TestModel;

namespace {
constexpr int Windows = 10;
constexpr int Groups = 10;
constexpr int LeavesPerGroup = 100;

struct Tree
{
    QObject root;
    QList<QString> dotted;
    QList<QString> symbolic;
    QList<QList<QString>> segments;
};

void build(Tree &tree, QObjectTopLevel *tops, ObjectMap &map)
{
    int leaf = 0;
    for (int w = 0; w < Windows; ++w) {
        auto *window = new QObject(&tree.root);
        window->setObjectName(QStringLiteral("Window%1").arg(w));
        tops->tops.append(window);
        for (int g = 0; g < Groups; ++g) {
            auto *group = new QObject(window);
            group->setObjectName(QStringLiteral("Group%1").arg(g));
            for (int l = 0; l < LeavesPerGroup; ++l, ++leaf) {
                auto *object = new QObject(group);
                object->setObjectName(QStringLiteral("Leaf%1").arg(leaf));
                const QList<QString> path{window->objectName(), group->objectName(), object->objectName()};
                const QString dotted = path.join(QLatin1Char('.'));
                const QString symbolic = QStringLiteral(":Leaf%1_QObject").arg(leaf);
                tree.dotted.append(dotted);
                tree.segments.append(path);
                tree.symbolic.append(symbolic);
                map.add(ObjectName(dotted), symbolic);
            }
        }
    }
}

// Microseconds per item of one pass over all names.
double pass(const std::function<bool(int)> &lookup, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (!lookup(i)) {
            std::fprintf(stderr, "lookup %d failed\n", i);
            std::exit(1);
        }
    }
    return timer.nsecsElapsed() / 1e3 / count;
}
}

int main()
{
    const int runs = Bench::runsFromEnvironment(7);
    const Class *node = new TestClass("BenchNode");
    new QObjectChildren(node);
    auto *tops = new QObjectTopLevel(QStringLiteral("Wexel::ToplevelQt"), node);
    ObjectMap map(false);
    Tree tree;
    build(tree, tops, map);
    const int count = int(tree.dotted.size());

    Inspector *inspector = Inspector::self();
    inspector->enableObjectCache(false);
    const auto dotted = [&](int i) { return bool(inspector->findObject(tree.dotted.at(i))); };
    const auto symbolic = [&](int i) { return bool(inspector->findObject(tree.symbolic.at(i))); };
    const auto bare = [&](int i) {
        QObject *current = &tree.root;
        for (const QString &segment : tree.segments.at(i)) {
            current = current->findChild<QObject *>(segment, Qt::FindDirectChildrenOnly);
            if (!current)
                return false;
        }
        return true;
    };

    QList<double> dottedTimes, bareTimes, symbolicTimes, dottedAgain;
    for (int run = 0; run < runs; ++run) {
        dottedTimes.append(pass(dotted, count));
        bareTimes.append(pass(bare, count));
    }
    for (int run = 0; run < runs; ++run) {
        symbolicTimes.append(pass(symbolic, count));
        dottedAgain.append(pass(dotted, count));
    }
    // The names are absent, so every entry of the map is compared twice.
    const QString absent = QStringLiteral("{name='Absent' type='QObject' window={name='Window0'}}");
    QList<double> printable;
    for (int run = 0; run < runs; ++run)
        printable.append(pass([&](int) { return !map.printableName(absent).startsWith(QLatin1Char(':')); }, 20));

    // The same against a map of multi-property names, the form real names
    // of an application usually have.
    ObjectMap properties(false);
    for (int i = 0; i < count; ++i) {
        properties.add(ObjectName(QStringLiteral("{name='Leaf%1' type='QObject' window={name='Window%2'}}")
                                      .arg(i)
                                      .arg(i / (Groups * LeavesPerGroup))),
                       tree.symbolic.at(i));
    }
    QList<double> printableProperties;
    for (int run = 0; run < runs; ++run) {
        printableProperties.append(
            pass([&](int) { return !properties.printableName(absent).startsWith(QLatin1Char(':')); }, 20));
    }

    const double ours = Bench::median(dottedTimes);
    const double peer = Bench::median(bareTimes);
    Bench::print(QStringLiteral("objectlookup_dotted"), ours, "us");
    Bench::print(QStringLiteral("objectlookup_bare_walk"), peer, "us");
    Bench::print(QStringLiteral("objectlookup_dotted_vs_bare_walk"), ours / peer, "x");
    const double sym = Bench::median(symbolicTimes);
    Bench::print(QStringLiteral("objectlookup_symbolic"), sym, "us");
    Bench::print(QStringLiteral("objectlookup_symbolic_vs_dotted"), sym / Bench::median(dottedAgain), "x");
    Bench::print(QStringLiteral("objectlookup_printable_absent"), Bench::median(printable) / 1e3, "ms");
    Bench::print(QStringLiteral("objectlookup_printable_absent_multiproperty"),
                 Bench::median(printableProperties) / 1e3, "ms");
    return 0;
}
