#include "namespace.h"

#include "class.h"
#include "inspector.h"
#include "recordstream.h"

#include <QDataStream>

namespace Wexel {

namespace {
constexpr int TableSize = 2048;
}

Namespace::Namespace(Namespace *parent, const QString &name) : m_parent(parent), m_name(name)
{
    m_classes.reserve(TableSize);
    m_childrenByName.reserve(TableSize);
    if (m_parent)
        m_parent->registerNamespace(this);
    m_id = Inspector::self()->registerNamespace(this);
}

Namespace::Namespace()
{
    m_classes.reserve(TableSize);
    m_childrenByName.reserve(TableSize);
}

Namespace::~Namespace() = default;

void Namespace::registerClass(const Class *c)
{
    m_classes.insert(c->className(), c);
}

void Namespace::registerNamespace(Namespace *child)
{
    m_childrenByName.insert(child->name(), child);
    m_children.append(child);
}

const Class *Namespace::getClass(const QString &name) const
{
    return m_classes.value(name);
}

Namespace *Namespace::getNamespace(const QString &name) const
{
    return m_childrenByName.value(name);
}

bool Namespace::containsIdentifier(const QString &name) const
{
    return m_classes.value(name) || m_childrenByName.value(name);
}

QString Namespace::fullyQualifiedName() const
{
    if (m_parent && m_parent->parent())
        return m_parent->fullyQualifiedName() + QLatin1String(Class::ScopeSeparator) + m_name;
    return m_name;
}

void Namespace::writeObject(QDataStream &stream) const
{
    stream << qint32(m_id) << m_name << qint32(m_parent ? m_parent->id() : -1);
}

// A parent id that names nothing, or this namespace or one below it, leaves
// the namespace without a parent: the tree must stay a tree.
void Namespace::readObject(QDataStream &stream)
{
    qint32 id = -1;
    qint32 parentId = -1;
    stream >> id >> m_name >> parentId;
    Namespace *parent = parentId == -1 ? nullptr : Inspector::self()->nameSpace(parentId);
    for (const Namespace *p = parent; p; p = p->parent()) {
        if (p == this) {
            parent = nullptr;
            break;
        }
    }
    m_parent = parent;
    if (m_parent)
        m_parent->registerNamespace(this);
    Inspector::self()->registerNamespace(this);
    m_id = id;
}

void Namespace::writeTree(QDataStream &stream) const
{
    writeObject(stream);
    for (const Namespace *child : m_children)
        child->writeTree(stream);
}

} // namespace Wexel
