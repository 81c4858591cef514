/*
 * Checks the topological sort and cycle detection of the Graph template with strings as nodes. An
 * edge points from a node to something it needs, so targets come before their sources in the
 * sorted list. Tests that ask for a cycle call sort() first and then read hasCycle() and cycle().
 * Where the graph leaves the order open, they check the relation between positions, through
 * verifyTopologicalOrder or directly, instead of one fixed list.
 */
#include "graph.h"

#include <QtTest/QtTest>

using Tavlo::Graph;
using Edges = QList<std::pair<QString, QStringList>>;

// Test data columns of this type need it registered as a metatype. The alias also keeps the comma
// of std::pair out of the macro's argument.
Q_DECLARE_METATYPE(Edges)

namespace {

Graph<QString> makeGraph(const QStringList &nodes, const Edges &edges)
{
    Graph<QString> graph;
    // Nodes go in before edges, because addNode on a node that already has edges empties them.
    for (const QString &node : nodes)
        graph.addNode(node);
    for (const auto &edge : edges)
        graph.addEdges(edge.first, edge.second);
    return graph;
}

// Every edge's target comes before its source.
void verifyTopologicalOrder(const Graph<QString> &graph, const QStringList &nodes,
                            const QStringList &sorted)
{
    QHash<QString, qsizetype> position;
    // A repeated entry would keep only its last position here, so callers check separately that
    // the list has the size it should have.
    for (qsizetype i = 0; i < sorted.size(); ++i)
        position.insert(sorted.at(i), i);
    for (const QString &node : nodes) {
        for (const QString &target : graph.edges(node)) {
            // Without this check a missing target would pass unnoticed in many cases, since
            // value() returns 0 for an unknown key.
            QVERIFY2(position.contains(target), qPrintable(target));
            QVERIFY2(position.value(target) < position.value(node),
                     qPrintable(target + QLatin1String(" before ") + node));
        }
    }
}

} // namespace

class tst_DependencyGraph : public QObject
{
    Q_OBJECT

private slots:
    void sortWithoutCycle_data()
    {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<Edges>("edges");
        QTest::addColumn<QStringList>("expected"); // exact order when the graph fixes it

        QTest::newRow("empty") << QStringList() << Edges() << QStringList();
        QTest::newRow("chain") << QStringList { "A", "B", "C" }
                               << Edges { { "A", { "B" } }, { "B", { "C" } } }
                               << QStringList { "C", "B", "A" };
        // B is only named as a target and not added as a node, yet it has to appear in the result.
        QTest::newRow("target only") << QStringList { "A" } << Edges { { "A", { "B" } } }
                                     << QStringList { "B", "A" };
        // B is named three times as a target of A but is listed once.
        QTest::newRow("parallel edges") << QStringList { "A", "B" }
                                        << Edges { { "A", { "B", "B" } }, { "A", { "B" } } }
                                        << QStringList { "B", "A" };
        // D must come first and A last, while B and C may come in either order. The empty expected
        // list leaves out the exact comparison, and the general checks decide.
        QTest::newRow("diamond") << QStringList { "A", "B", "C", "D" }
                                 << Edges { { "A", { "B", "C" } }, { "B", { "D" } },
                                            { "C", { "D" } } }
                                 << QStringList();
    }

    void sortWithoutCycle()
    {
        QFETCH(QStringList, nodes);
        QFETCH(Edges, edges);
        QFETCH(QStringList, expected);

        const Graph<QString> graph = makeGraph(nodes, edges);
        const QStringList sorted = graph.sort();
        QVERIFY(!graph.hasCycle());
        QCOMPARE(graph.cycle(), (std::pair<QString, QString>()));
        if (!expected.isEmpty())
            QCOMPARE(sorted, expected);
        // A set drops duplicates, so equal sizes mean that no node was listed twice.
        QCOMPARE(QSet<QString>(sorted.cbegin(), sorted.cend()).size(), sorted.size());
        verifyTopologicalOrder(graph, nodes, sorted);
    }

    void selfEdge()
    {
        Graph<QString> graph;
        graph.addNode("A");
        graph.addEdges("A", { "A" });
        graph.sort();
        QVERIFY(graph.hasCycle());
        QCOMPARE(graph.cycle(), (std::pair<QString, QString>("A", "A")));
    }

    void twoNodeCycle()
    {
        // The hash decides which of A and B the sort enters first; the node
        // entered first is met again, so it is the pair's second member, and
        // as the recursion unwinds it is appended last.
        Graph<QString> graph;
        graph.addNode("A");
        graph.addNode("B");
        graph.addEdges("A", { "B" });
        graph.addEdges("B", { "A" });
        const QStringList sorted = graph.sort();
        QVERIFY(graph.hasCycle());
        QCOMPARE(sorted.size(), 2);
        // If A is entered first, B is reached through it and meets A again, giving the pair (B,
        // A). B is then appended before A, so the sorted list reads B, A as well. Starting from B
        // swaps both in the same way.
        QCOMPARE(graph.cycle(), (std::pair<QString, QString>(sorted.at(0), sorted.at(1))));
    }

    void selfEdgeAfterFinishedTarget()
    {
        // A -> {B, A}: B is finished first or the self edge closes the cycle
        // at once; either way the pair names the node entered last.
        Graph<QString> graph;
        graph.addNode("A");
        graph.addEdges("A", { "B", "A" });
        graph.sort();
        QVERIFY(graph.hasCycle());
        const auto pair = graph.cycle();
        QCOMPARE(pair.second, QString("A"));
        QVERIFY(pair.first == QLatin1String("A") || pair.first == QLatin1String("B"));
        // The stored order of A's edges decides the first member: with B in front, B is finished
        // before the self edge is met and the pair is (B, A); otherwise it is (A, A).
        QCOMPARE(pair.first == QLatin1String("B"), graph.edges("A").first() == QLatin1String("B"));
    }

    void addNodeAfterEdgesEmptiesThem()
    {
        Graph<QString> graph;
        graph.addEdges("A", { "B" });
        graph.addEdges("B", { "A" });
        graph.sort();
        QVERIFY(graph.hasCycle());

        // This removes A -> B but leaves B -> A, so the cycle is gone and A has to come before B.
        // The sort that follows must also clear the cycle found earlier.
        graph.addNode("A");
        QVERIFY(graph.edges("A").isEmpty());
        const QStringList sorted = graph.sort();
        QVERIFY(!graph.hasCycle());
        QCOMPARE(sorted.indexOf("A") < sorted.indexOf("B"), true);
    }

    void emptyEdgeListCreatesNoNode()
    {
        Graph<QString> graph;
        // A source becomes a node only when it brings at least one target. Asking for the edges of
        // the unknown node gives an empty list.
        graph.addEdges("A", {});
        QVERIFY(graph.sort().isEmpty());
        QVERIFY(graph.edges("A").isEmpty());
    }

    void largeGraph()
    {
        // A layered graph of 2,000 nodes, every node pointing to three in the
        // next layers, sorts into a valid order; one back edge makes a cycle.
        Graph<QString> graph;
        QStringList nodes;
        const int count = 2000;
        for (int i = 0; i < count; ++i)
            nodes.append(QString::number(i));
        for (const QString &node : nodes)
            graph.addNode(node);
        for (int i = 0; i < count; ++i) {
            QStringList targets;
            for (int step : { 1, 7, 31 }) {
                // Targets past the end are left out: node 1990 points to 1991 and 1997 only, and
                // node 1999 to nothing. Every edge leads to a higher number, so there can be no
                // cycle yet.
                if (i + step < count)
                    targets.append(nodes.at(i + step));
            }
            graph.addEdges(nodes.at(i), targets);
        }
        const QStringList sorted = graph.sort();
        QVERIFY(!graph.hasCycle());
        QCOMPARE(sorted.size(), count);
        verifyTopologicalOrder(graph, nodes, sorted);

        // The steps of 1 form a chain from node 0 to node 1999, so an edge from the last node back
        // to the first closes a cycle through the whole graph.
        graph.addEdges(nodes.last(), { nodes.first() });
        graph.sort();
        QVERIFY(graph.hasCycle());
    }
};

QTEST_GUILESS_MAIN(tst_DependencyGraph)

#include "tst_dependencygraph.moc"
