#ifndef LUMOUPDATER_REGISTRYJOURNAL_H
#define LUMOUPDATER_REGISTRYJOURNAL_H

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

namespace LumoUpdater {

// The entries written after the registry's last whole write, one append per
// installed component: the cost of a write stays what it adds, where a
// whole write grows with the registry. A process killed at any point leaves
// whole entries and at most one cut short, which a reader drops.
class RegistryJournal
{
    Q_DISABLE_COPY(RegistryJournal)

public:
    explicit RegistryJournal(const QString &fileName);
    ~RegistryJournal();

    QString fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }

    // True once the registry was written whole beside this journal, after
    // which appends may go on.
    bool isBased() const { return m_based; }
    bool hasEntries() const { return m_entries; }
    // Called after every whole write of the registry: the journal is empty
    // again.
    void rebase();
    bool append(const QByteArray &entries);

    // The whole entries of the journal at fileName, empty when there is
    // none.
    static QByteArray readEntries(const QString &fileName);
    static void remove(const QString &fileName);

private:
    bool fail(const char *what);

    const QString m_fileName;
    QString m_error;
    int m_fd = -1;
    bool m_based = false;
    bool m_entries = false;
    QElapsedTimer m_sinceSync;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_REGISTRYJOURNAL_H
