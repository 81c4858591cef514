#ifndef INSTALLATIONSNAPSHOT_H
#define INSTALLATIONSNAPSHOT_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// Hard links to every file of an installation, taken before a maintenance run
// undoes stored operations, so that a stopped or failed run can put back the
// files they removed. A link copies no data; where one cannot be made (another
// file system, no rights) there is no snapshot and the run goes on without.
class InstallationSnapshot
{
    Q_DISABLE_COPY(InstallationSnapshot)

public:
    explicit InstallationSnapshot(const QString &directory);
    ~InstallationSnapshot();

    // The folder in the installation that holds the links.
    static QString folderName();

    bool take();
    // Makes one link; 0 on success. Tests put a failing one in place.
    using Linker = int (*)(const char *from, const char *to);
    static Linker &linker();
    bool isTaken() const { return m_taken; }

    // Puts back every file that is missing or was replaced since the snapshot
    // was taken, the ones named in last (relative paths) after all others;
    // files added since stay. The snapshot is gone afterwards.
    bool restore(const QStringList &last);
    void discard();

private:
    bool putBack(const QStringList &relativePaths) const;

    QString m_directory;
    QString m_snapshot;
    bool m_taken = false;
};

} // namespace Tavlo

#endif // INSTALLATIONSNAPSHOT_H
