#ifndef TAVLO_PRIVATETMPFS_H
#define TAVLO_PRIVATETMPFS_H

#include <QtCore/QString>

// A tmpfs of a given size in a mount namespace of this process and its
// children alone: it goes when the test ends, however it ends.
class PrivateTmpfs
{
public:
    // Mounts at point (created when missing); size as mount(8) takes it, "2m".
    PrivateTmpfs(const QString &point, const QString &size);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs &) = delete;
    PrivateTmpfs &operator=(const PrivateTmpfs &) = delete;

    bool isMounted() const { return m_whyNot.isEmpty(); }
    QString path() const { return m_point; }
    QString whyNot() const { return m_whyNot; }

private:
    QString m_point;
    QString m_whyNot;
};

#endif // TAVLO_PRIVATETMPFS_H
