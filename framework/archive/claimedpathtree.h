#ifndef TAVLO_CLAIMEDPATHTREE_H
#define TAVLO_CLAIMEDPATHTREE_H

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cstring>
#include <memory>
#include <vector>

namespace Tavlo {

// Absolute paths as a tree of their elements, each element's name stored
// once below its folder, with the owner (a number from 1) that claimed a
// path and two of the owners that claimed paths below it. A placed path
// costs a node and its name, not a string of the whole path: an
// installation places hundreds of thousands of files. Names are compared
// in full, so two paths never count as one. Not thread-safe.
class ClaimedPathTree
{
    Q_DISABLE_COPY(ClaimedPathTree)

public:
    static constexpr quint32 NoNode = 0xffffffffu;
    // The hash of a name below its folder, under the tree's seed.
    using NameHash = size_t (*)(quint32 parent, const char *name, qsizetype size, size_t seed);
    static size_t seededNameHash(quint32 parent, const char *name, qsizetype size, size_t seed);

    // A test gives a hash that makes names collide.
    explicit ClaimedPathTree(NameHash nameHash = seededNameHash);
    ~ClaimedPathTree();

    // The node of the absolute, clean path (UTF-8), or NoNode when
    // nothing at or below it was claimed.
    quint32 find(const QByteArray &path) const;
    // Calls visit(node, length) for the nodes that exist along path, from
    // the first element, with the length of path up to that node's name;
    // stops at the first missing one or when visit returns false.
    template<typename Visit>
    void walk(const QByteArray &path, Visit visit) const;

    // Claims path for owner unless it is claimed already: the first owner
    // keeps it. A link is marked so only for the owner that keeps it.
    void claim(const QByteArray &path, quint32 owner, bool link);

    quint32 owner(quint32 node) const { return at(node).owner & OwnerMask; }
    bool isLink(quint32 node) const { return at(node).owner & LinkBit; }
    // An owner other than owner that claimed a path strictly below node,
    // 0 when there is none.
    quint32 otherOwnerBelow(quint32 node, quint32 owner) const;

    void clear();
    // Nodes, names and the lookup table.
    quint64 bytesHeld() const;

private:
    static constexpr quint32 LinkBit = 0x80000000u;
    static constexpr quint32 OwnerMask = ~LinkBit;
    static constexpr int NodeChunkShift = 12;
    static constexpr qsizetype NameChunkSize = 64 * 1024;

    struct Node
    {
        // A name: its length (1 or 5 bytes, see storeName), then its bytes.
        const char *name;
        quint32 parent;
        quint32 owner;
        quint32 below[2];
    };

    Node &at(quint32 node) { return m_nodes[node >> NodeChunkShift][node & ((1u << NodeChunkShift) - 1)]; }
    const Node &at(quint32 node) const
    {
        return m_nodes[node >> NodeChunkShift][node & ((1u << NodeChunkShift) - 1)];
    }
    // Calls element(name, size, length up to its end) for each element of
    // path, until it returns false.
    template<typename Element>
    static void forEachElement(const QByteArray &path, Element element);
    quint32 child(quint32 parent, const char *name, qsizetype size) const;
    quint32 addChild(quint32 parent, const char *name, qsizetype size);
    const char *storeName(const char *name, qsizetype size);
    void grow();
    size_t hashOf(quint32 parent, const char *name, qsizetype size) const;
    static qsizetype nameSize(const char *stored, const char **bytes);

    std::vector<std::unique_ptr<Node[]>> m_nodes;
    quint32 m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_names;
    quint64 m_nameBytes = 0;
    char *m_nameFree = nullptr;
    qsizetype m_nameLeft = 0;
    // Open addressing: node + 1, 0 for a free slot; a power of two long.
    std::vector<quint32> m_slots;
    NameHash m_nameHash;
    // The process's random seed when the tree was emptied: names made to
    // share one chain would need it, and it stays while the tree holds any.
    size_t m_seed = 0;
};

template<typename Element>
void ClaimedPathTree::forEachElement(const QByteArray &path, Element element)
{
    const char *bytes = path.constData();
    const char *const end = bytes + path.size();
    while (bytes < end) {
        const char *slash = static_cast<const char *>(memchr(bytes, '/', size_t(end - bytes)));
        const char *elementEnd = slash ? slash : end;
        if (elementEnd > bytes
            && !element(bytes, qsizetype(elementEnd - bytes), qsizetype(elementEnd - path.constData()))) {
            return;
        }
        bytes = elementEnd + 1;
    }
}

template<typename Visit>
void ClaimedPathTree::walk(const QByteArray &path, Visit visit) const
{
    quint32 node = 0;
    forEachElement(path, [&](const char *name, qsizetype size, qsizetype length) {
        node = child(node, name, size);
        return node != NoNode && visit(node, length);
    });
}

} // namespace Tavlo

#endif // TAVLO_CLAIMEDPATHTREE_H
