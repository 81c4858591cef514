#include "claimedpathtree.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace Tavlo {

namespace {

const size_t FirstClaimSlots = 1024;
// A name this long or longer keeps its length in four bytes after a marker.
const unsigned char LongClaimedName = 0xff;

} // namespace

ClaimedPathTree::ClaimedPathTree(NameHash nameHash)
    : m_nameHash(nameHash)
{
    clear();
}

ClaimedPathTree::~ClaimedPathTree() = default;

void ClaimedPathTree::clear()
{
    m_seed = QHashSeed::globalSeed();
    m_nodes.clear();
    m_names.clear();
    m_nameBytes = 0;
    m_nameFree = nullptr;
    m_nameLeft = 0;
    m_slots.assign(FirstClaimSlots, 0);
    // Node 0 is the root, "/".
    m_nodes.emplace_back(new Node[size_t(1) << NodeChunkShift]);
    m_nodes.front()[0] = Node { storeName("", 0), NoNode, 0, { 0, 0 } };
    m_count = 1;
}

quint64 ClaimedPathTree::bytesHeld() const
{
    return quint64(m_nodes.size()) * (quint64(1) << NodeChunkShift) * sizeof(Node) + m_nameBytes
        + quint64(m_slots.size()) * sizeof(quint32);
}

size_t ClaimedPathTree::seededNameHash(quint32 parent, const char *name, qsizetype size, size_t seed)
{
    return qHashBits(name, size_t(size), seed ^ (size_t(parent) * 0x9e3779b97f4a7c15ull));
}

size_t ClaimedPathTree::hashOf(quint32 parent, const char *name, qsizetype size) const
{
    return m_nameHash(parent, name, size, m_seed);
}

qsizetype ClaimedPathTree::nameSize(const char *stored, const char **bytes)
{
    const unsigned char first = static_cast<unsigned char>(*stored);
    if (first != LongClaimedName) {
        *bytes = stored + 1;
        return first;
    }
    quint32 size;
    memcpy(&size, stored + 1, sizeof size);
    *bytes = stored + 1 + sizeof size;
    return qsizetype(size);
}

const char *ClaimedPathTree::storeName(const char *name, qsizetype size)
{
    const qsizetype header = size < LongClaimedName ? 1 : 1 + qsizetype(sizeof(quint32));
    const qsizetype needed = header + size;
    if (needed > m_nameLeft) {
        // A name never spans two blocks; a long one gets a block of its own.
        const qsizetype block = std::max(NameChunkSize, needed);
        m_names.emplace_back(new char[size_t(block)]);
        m_nameFree = m_names.back().get();
        m_nameLeft = block;
        m_nameBytes += quint64(block);
    }
    char *stored = m_nameFree;
    if (header == 1) {
        stored[0] = char(size);
    } else {
        stored[0] = char(LongClaimedName);
        const quint32 length = quint32(size);
        memcpy(stored + 1, &length, sizeof length);
    }
    memcpy(stored + header, name, size_t(size));
    m_nameFree += needed;
    m_nameLeft -= needed;
    return stored;
}

quint32 ClaimedPathTree::child(quint32 parent, const char *name, qsizetype size) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hashOf(parent, name, size) & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_slots[slot];
        if (entry == 0)
            return NoNode;
        const Node &node = at(entry - 1);
        if (node.parent != parent)
            continue;
        const char *bytes;
        if (nameSize(node.name, &bytes) == size && memcmp(bytes, name, size_t(size)) == 0)
            return entry - 1;
    }
}

void ClaimedPathTree::grow()
{
    std::vector<quint32> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (quint32 index = 1; index < m_count; ++index) {
        const Node &node = at(index);
        const char *bytes;
        const qsizetype size = nameSize(node.name, &bytes);
        size_t slot = hashOf(node.parent, bytes, size) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = index + 1;
    }
    m_slots.swap(table);
}

quint32 ClaimedPathTree::addChild(quint32 parent, const char *name, qsizetype size)
{
    // At most three quarters full, so that a lookup that misses ends soon.
    if ((size_t(m_count) + 1) * 4 > m_slots.size() * 3)
        grow();
    const quint32 index = m_count;
    if ((index >> NodeChunkShift) >= m_nodes.size())
        m_nodes.emplace_back(new Node[size_t(1) << NodeChunkShift]);
    at(index) = Node { storeName(name, size), parent, 0, { 0, 0 } };
    ++m_count;
    const size_t mask = m_slots.size() - 1;
    size_t slot = hashOf(parent, name, size) & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = index + 1;
    return index;
}

quint32 ClaimedPathTree::find(const QByteArray &path) const
{
    quint32 found = 0;
    qsizetype reached = 0;
    walk(path, [&](quint32 node, qsizetype length) {
        found = node;
        reached = length;
        return true;
    });
    // The walk stops at the first element without a node; what is left of
    // the path after the last one found is then more than slashes.
    for (qsizetype i = reached; i < path.size(); ++i) {
        if (path.at(i) != '/')
            return NoNode;
    }
    return found;
}

void ClaimedPathTree::claim(const QByteArray &path, quint32 owner, bool link)
{
    quint32 node = 0;
    forEachElement(path, [&](const char *name, qsizetype size, qsizetype) {
        const quint32 next = child(node, name, size);
        node = next == NoNode ? addChild(node, name, size) : next;
        return true;
    });
    Node &claimed = at(node);
    if ((claimed.owner & OwnerMask) != 0) {
        // The owner's link where its own folder or file was is a link from
        // now on; a link stays one, as its folder entry may write through it.
        if (link && (claimed.owner & OwnerMask) == (owner & OwnerMask))
            claimed.owner |= LinkBit;
        return;
    }
    claimed.owner = (owner & OwnerMask) | (link ? LinkBit : 0);
    // The folders above learn of the owner, up to the first one that knows
    // it or two others already: those above it know as much.
    for (quint32 above = claimed.parent; above != NoNode; above = at(above).parent) {
        quint32 *below = at(above).below;
        if (below[0] == owner || below[1] == owner || (below[0] != 0 && below[1] != 0))
            break;
        below[below[0] == 0 ? 0 : 1] = owner;
    }
}

quint32 ClaimedPathTree::otherOwnerBelow(quint32 node, quint32 owner) const
{
    const Node &found = at(node);
    // Two different ones: when the first is owner, the second is not.
    if (found.below[0] != owner)
        return found.below[0];
    return found.below[1];
}

} // namespace Tavlo
