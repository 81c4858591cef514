#ifndef LUMOUPDATER_REGISTRYDOCUMENT_H
#define LUMOUPDATER_REGISTRYDOCUMENT_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace LumoUpdater {

// The bytes of the registry file kept between writes: a head, the entries in
// name order and the root's end. The registry is written after every
// installed component, so an entry set or removed changes only its own
// bytes, not the whole document.
class RegistryDocument
{
public:
    bool isEmpty() const { return m_bytes.isEmpty(); }
    void clear();

    // The document's first bytes up to its entries, and its last ones.
    void setFrame(const QByteArray &head, const QByteArray &end);
    void setEntry(const QString &name, const QByteArray &entry);
    void removeEntry(const QString &name);

    // The offset of the first byte changed since the last call; the size
    // when nothing changed.
    qsizetype takeChangedFrom();
    const QByteArray &bytes() const { return m_bytes; }

private:
    qsizetype offsetOf(qsizetype index) const;
    void changedAt(qsizetype offset);

    QByteArray m_bytes;
    qsizetype m_headSize = 0;
    qsizetype m_endSize = 0;
    QList<QString> m_names; // sorted as the registry's map sorts them
    QList<qsizetype> m_sizes;
    qsizetype m_changedFrom = 0;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_REGISTRYDOCUMENT_H
