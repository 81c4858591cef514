#ifndef TAVLO_ENTRYPLACEMENT_H
#define TAVLO_ENTRYPLACEMENT_H

#include "placementclaims.h"
#include "targetdirectory.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <sys/stat.h>

#include <functional>

struct archive;
struct archive_entry;

namespace Tavlo {

// Puts every entry of one extraction below the target directory and refuses
// those that would land outside it, whatever earlier entries or another
// extraction running at the same time made: each entry is opened from a
// descriptor of its parent, reached from the target one element at a time.
class EntryPlacement
{
public:
    // Throws Tavlo::Error when the target cannot be opened.
    EntryPlacement(const QString &dirPath, const QString &canonicalRoot);

    void setProtectedPaths(const QStringList &paths);
    void setMaximumSize(quint64 bytes) { m_maximumSize = bytes; }
    // What an entry replaces that this extraction did not write is renamed
    // to its name with the suffix (then ".0", ".1"... while taken) instead
    // of removed, and handed to movedAside at once, also when the entry
    // then fails.
    void setMoveAside(const QString &suffix,
                      const std::function<void(const QString &, const QString &)> &movedAside);
    // Entries are claimed for owner, and what another owner of the run
    // claimed is never cleared away: such an entry fails.
    void setClaims(PlacementClaims *claims, const QString &owner);

    // Opens the entry's parent and returns the target path as the caller
    // named it, or as resolved below the target where it passes through a
    // link. Throws Tavlo::Error for an entry outside or a protected one;
    // nothing of the entry itself is on disk then.
    QString place(archive_entry *entry);
    // Writes the entry placed last, with its data. Throws Tavlo::Error.
    void write(archive *reader, archive_entry *entry);
    // Gives directories their permissions and times once nothing more is
    // written into them.
    void finish();

private:
    struct DirectoryMetadata
    {
        QStringList elements;
        mode_t mode = 0;
        bool hasTime = false;
        struct timespec times[2] = {};
    };

    void checkProtected(const QStringList &elements) const;
    // Why the entry is refused when another owner claimed a link on the
    // way, empty when it is claimed.
    QString claim(const QString &path, PlacementClaims::Kind kind, const QStringList &links);
    static QString placedByText(const QString &path, const QString &owner);
    void writeRegularFile(archive *reader, archive_entry *entry);
    void removeExisting();
    // Moves aside or removes what stands at the entry's place.
    void clearPlace();
    void clearUnclaimedPlace();
    bool moveExistingAside();
    QString errnoText(int code) const;

    QString m_dirPath;
    TargetDirectory m_target;
    QStringList m_protected;
    quint64 m_maximumSize = 0;
    quint64 m_written = 0;
    QByteArray m_moveAsideSuffix;
    std::function<void(const QString &, const QString &)> m_movedAside;
    // Paths this extraction wrote: replaced again, they are not moved aside.
    QSet<QString> m_writtenPaths;
    PlacementClaims *m_claims = nullptr;
    QString m_owner;

    // The entry placed last.
    TargetDirectory::Handle m_parent;
    QStringList m_elements;
    QByteArray m_leaf;
    QStringList m_directoryElements;
    QString m_targetPath;
    // The target path after the links inside the target.
    QString m_placedPath;
    QString m_diskPath;
    TargetDirectory::Handle m_linkParent;
    QByteArray m_linkLeaf;

    QList<DirectoryMetadata> m_directories;
};

} // namespace Tavlo

#endif // TAVLO_ENTRYPLACEMENT_H
