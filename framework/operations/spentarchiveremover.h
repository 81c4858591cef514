#ifndef TAVLO_SPENTARCHIVEREMOVER_H
#define TAVLO_SPENTARCHIVEREMOVER_H

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace LumoUpdater {
class UpdateOperation;
}

namespace Tavlo {

class SpentArchiveRemoverPrivate;

// Removes each downloaded archive of a run as soon as the extractions that
// read it are done, instead of all of them at the end: removed early, most
// of an archive's pages leave the cache without ever being written to disk,
// and what the kernel frees meanwhile is not waited for at the end.
// An archive that any other operation names stays until the end, and none
// goes while operations of the run may still be made.
class SpentArchiveRemover
{
    Q_DISABLE_COPY(SpentArchiveRemover)

public:
    SpentArchiveRemover();
    // Waits for the removals still running.
    ~SpentArchiveRemover();

    // The installer:// names of the run's downloads, before any operation
    // is made.
    void expect(const QStringList &resourceNames);
    // The download of an expected archive is in, at this local file.
    void arrived(const QString &resourceName, const QString &localPath);
    // All operations of a component, once made: each Extract of a known
    // archive is one of its readers; any other mention keeps the archive.
    void addOperations(const QList<LumoUpdater::UpdateOperation *> &operations);
    // While held, nothing is removed: the run holds the removals until every
    // component's operations are made, since a later one may name an
    // earlier component's archive. Released, what is spent goes at once.
    void setHeld(bool held);
    // The operation's Perform ended: a reader that succeeded is done with
    // its archive; one that failed keeps it for the roll-back's messages.
    void performed(LumoUpdater::UpdateOperation *operation, bool succeeded);

    // The files removed so far, or being removed.
    QStringList removedFiles() const;

private:
    std::unique_ptr<SpentArchiveRemoverPrivate> d;
};

} // namespace Tavlo

#endif // TAVLO_SPENTARCHIVEREMOVER_H
