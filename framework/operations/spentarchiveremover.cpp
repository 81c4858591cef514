#include "spentarchiveremover.h"

#include "updateoperation.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

class SpentArchiveRemoverPrivate
{
public:
    struct Archive
    {
        QString localPath;
        int readers = 0;
        bool kept = false;
        bool removed = false;
    };

    void removeIfSpent(Archive *archive);

    QHash<QString, Archive> archives;
    // Each Extract with the archive it reads.
    QHash<UpdateOperation *, QString> readers;
    QStringList removed;
    bool held = false;
    // A removal may wait for the device (freed blocks are discarded there):
    // the run goes on meanwhile.
    QThreadPool pool;
};

void SpentArchiveRemoverPrivate::removeIfSpent(Archive *archive)
{
    if (held || archive->kept || archive->removed || archive->readers > 0
        || archive->localPath.isEmpty())
        return;
    archive->removed = true;
    removed.append(archive->localPath);
    const QString path = archive->localPath;
    // Left behind, it is still removed with the run's other downloads.
    pool.start([path] { QFile::remove(path); });
}

SpentArchiveRemover::SpentArchiveRemover()
    : d(std::make_unique<SpentArchiveRemoverPrivate>())
{
    d->pool.setMaxThreadCount(2);
}

SpentArchiveRemover::~SpentArchiveRemover()
{
    d->pool.waitForDone();
}

void SpentArchiveRemover::expect(const QStringList &resourceNames)
{
    for (const QString &name : resourceNames)
        d->archives.insert(name, {});
}

void SpentArchiveRemover::arrived(const QString &resourceName, const QString &localPath)
{
    const auto archive = d->archives.find(resourceName);
    if (archive != d->archives.end() && !archive->removed)
        archive->localPath = localPath;
}

void SpentArchiveRemover::addOperations(const QList<UpdateOperation *> &operations)
{
    if (d->archives.isEmpty())
        return;
    for (UpdateOperation *operation : operations) {
        const QStringList arguments = operation->arguments();
        const bool extract = operation->name() == QLatin1String("Extract");
        for (int i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            // Every archive is named by a URL.
            if (!argument.contains(QLatin1String("://")))
                continue;
            const auto exact = d->archives.find(argument);
            if (exact != d->archives.end()) {
                if (extract && i == 0 && !d->readers.contains(operation)) {
                    ++exact->readers;
                    d->readers.insert(operation, argument);
                } else {
                    exact->kept = true;
                }
                continue;
            }
            // Named within a longer text, say a command line.
            for (auto it = d->archives.begin(); it != d->archives.end(); ++it) {
                if (argument.contains(it.key()))
                    it->kept = true;
            }
        }
    }
}

void SpentArchiveRemover::setHeld(bool held)
{
    if (d->held == held)
        return;
    d->held = held;
    if (held)
        return;
    for (auto it = d->archives.begin(); it != d->archives.end(); ++it)
        d->removeIfSpent(&it.value());
}

void SpentArchiveRemover::performed(UpdateOperation *operation, bool succeeded)
{
    const auto reader = d->readers.constFind(operation);
    if (reader == d->readers.cend())
        return;
    const auto archive = d->archives.find(reader.value());
    d->readers.erase(reader);
    if (archive == d->archives.end())
        return;
    if (!succeeded)
        archive->kept = true;
    --archive->readers;
    d->removeIfSpent(&archive.value());
}

QStringList SpentArchiveRemover::removedFiles() const
{
    return d->removed;
}

} // namespace Tavlo
