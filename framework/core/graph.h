#ifndef TAVLO_GRAPH_H
#define TAVLO_GRAPH_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <utility>

namespace Tavlo {

// A directed graph with a depth-first topological sort: every node comes after
// the nodes its edges lead to. A cycle ends the sort and is reported as the
// pair (node whose visit found it, node met again).
template <typename T>
class Graph
{
public:
    void addNode(const T &node)
    {
        m_graph[node] = QSet<T>();
    }

    void addEdges(const T &node, const QList<T> &edges)
    {
        for (const T &edge : edges)
            m_graph[node].insert(edge);
    }

    QList<T> edges(const T &node) const
    {
        return m_graph.value(node).values();
    }

    QList<T> sort() const
    {
        m_hasCycle = false;
        m_cycle = std::pair<T, T>();

        m_finished.clear();
        QList<T> result;
        QSet<T> visited;
        const QList<T> nodes = m_graph.keys();
        for (const T &node : nodes)
            visit(node, &result, &visited);
        return result;
    }

    bool hasCycle() const { return m_hasCycle; }
    // The members are written while visiting; they only name a cycle when
    // the last sort found one.
    std::pair<T, T> cycle() const { return m_hasCycle ? m_cycle : std::pair<T, T>(); }

private:
    void visit(const T &node, QList<T> *result, QSet<T> *visited) const
    {
        if (m_hasCycle)
            return;
        if (visited->contains(node)) {
            // Finished nodes are exactly those already in the result; the set
            // spares a scan of the list for every edge into a visited node.
            if (!m_finished.contains(node)) {
                m_hasCycle = true;
                m_cycle.second = node;
            }
            return;
        }
        visited->insert(node);
        m_cycle.first = node;
        const QList<T> targets = edges(node);
        for (const T &target : targets)
            visit(target, result, visited);
        result->append(node);
        m_finished.insert(node);
    }

    mutable bool m_hasCycle = false;
    QHash<T, QSet<T>> m_graph;
    mutable std::pair<T, T> m_cycle;
    mutable QSet<T> m_finished;
};

} // namespace Tavlo

#endif // TAVLO_GRAPH_H
