#ifndef INSTALLATIONSNAPSHOT_H
#define INSTALLATIONSNAPSHOT_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// Hard links to every file of an installation, taken before a maintenance run
// changes it, so that a stopped or failed run, or the next run after a killed
// one, can put back the files it removed or replaced. A link copies no data;
// where one cannot be made (another file system, no rights) there is no
// snapshot and the run goes on without. The snapshot is made under another
// name and renamed when whole, with a mark that says so, and renamed again
// before it is deleted.
class InstallationSnapshot
{
    Q_DISABLE_COPY(InstallationSnapshot)

public:
    explicit InstallationSnapshot(const QString &directory);
    ~InstallationSnapshot();

    // The folder in the installation that holds the links.
    static QString folderName();
    // True when what a run left is a leftover of the snapshot's own making:
    // one being made or being deleted, never to be restored.
    static bool isUnfinishedFolder(const QString &name);
    // A snapshot that a killed run left in the directory; one without the
    // mark of a whole one names only some of the files.
    static bool isLeftIn(const QString &directory);

    bool take();
    // Makes one link, in take() and restore(); 0 on success. Tests put a
    // failing one in place.
    using Linker = int (*)(const char *from, const char *to);
    static Linker &linker();
    bool isTaken() const { return m_taken; }
    // Takes over the snapshot a killed run left; false when there is none.
    bool adopt();
    // Where the snapshot keeps the file of this path relative to the
    // installation, as it was before the run changed anything.
    QString savedPath(const QString &relativePath) const;

    enum class Added { Keep, Remove };
    // Puts back every file that is missing or was replaced since the snapshot
    // was taken, the ones named in last (relative paths) after all others;
    // what was added since stays or goes (goes only where the snapshot is
    // whole). The snapshot is gone afterwards, unless something could not be
    // put back: then it stays for a later run.
    bool restore(const QStringList &last, Added added = Added::Keep);
    void discard();

private:
    bool putBack(const QStringList &relativePaths) const;
    bool removeAdded() const;

    QString m_directory;
    QString m_snapshot;
    bool m_taken = false;
    bool m_whole = false;
};

} // namespace Tavlo

#endif // INSTALLATIONSNAPSHOT_H
