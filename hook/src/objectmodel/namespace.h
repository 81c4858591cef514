#pragma once

#include "serializable.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Wexel {

class Class;

// A named scope of classes, in a tree under the root with the empty name.
// It keeps pointers only: classes and namespaces live until the process ends.
class Namespace : public Serializable
{
public:
    Namespace(Namespace *parent, const QString &name);
    Namespace();
    ~Namespace() override;
    Namespace(const Namespace &) = delete;
    Namespace &operator=(const Namespace &) = delete;

    Namespace *parent() const { return m_parent; }
    QString name() const { return m_name; }
    int id() const { return m_id; }

    void registerClass(const Class *c);
    void registerNamespace(Namespace *child);
    const Class *getClass(const QString &name) const;
    Namespace *getNamespace(const QString &name) const;
    int numNamespaces() const { return int(m_children.size()); }
    Namespace *getNamespace(int i) const { return m_children.at(i); }
    bool containsIdentifier(const QString &name) const;
    QString fullyQualifiedName() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;
    // This record, then each child's tree in list order: parents before children.
    void writeTree(QDataStream &stream) const;

private:
    Namespace *m_parent = nullptr;
    QString m_name;
    QList<Namespace *> m_children;
    QHash<QString, const Class *> m_classes;
    QHash<QString, Namespace *> m_childrenByName;
    int m_id = -1;
};

} // namespace Wexel
