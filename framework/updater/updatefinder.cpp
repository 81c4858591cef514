#include "updatefinder.h"

#include "fileutils.h"
#include "globals.h"
#include "localpackagehub.h"
#include "update.h"
#include "utils.h"
#include "versioncompare.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureInterface>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>

namespace LumoUpdater {

namespace {

enum Decision {
    TakeUpdate = 0,
    KeepExisting = 1,
    ReplaceExisting = 2
};

QString sourceName(const Tavlo::PackageSource &source)
{
    return QFileInfo(source.url.toLocalFile()).fileName();
}

} // namespace

// One description parsed on a thread of the global pool; the interface's
// cancel flag lets a job that has not started yet skip its parse.
struct ParseJob
{
    QFutureInterface<void> future;
    QFuture<void> run;
};

struct UpdateFinder::Data
{
    QSet<Tavlo::PackageSource> packageSources;
    std::weak_ptr<LocalPackageHub> localPackageHub;
    QHash<QString, Update *> updates;
    bool cancel = false;
    QHash<UpdatesInfo *, Tavlo::PackageSource> updatesInfoList;
    QList<UpdatesInfo> parsedDescriptions;
    QSet<const UpdatesInfo *> parsed;
    int updatesXmlTasksFinished = 0;
    QList<ParseJob> xmlFileTasks;
    QList<QFutureWatcher<void> *> watchers;
};

UpdateFinder::UpdateFinder()
    : Task(QStringLiteral("UpdateFinder"), Stoppable)
    , d(new Data)
{
}

UpdateFinder::~UpdateFinder()
{
    clear();
}

QList<Update *> UpdateFinder::updates() const
{
    return d->updates.values();
}

void UpdateFinder::setPackageSources(const QSet<Tavlo::PackageSource> &sources)
{
    d->packageSources = sources;
}

void UpdateFinder::setLocalPackageHub(std::weak_ptr<LocalPackageHub> hub)
{
    d->localPackageHub = std::move(hub);
}

void UpdateFinder::setParsedDescriptions(const QList<UpdatesInfo> &descriptions)
{
    d->parsedDescriptions = descriptions;
}

void UpdateFinder::doRun()
{
    clear();
    d->cancel = false;

    {
        const std::shared_ptr<LocalPackageHub> hub = d->localPackageHub.lock();
        if (!hub) {
            reportError(tr("Cannot access the package information of this application."));
            return;
        }
        if (!hub->isValid()) {
            reportError(hub->errorString());
            return;
        }
    }
    if (d->packageSources.isEmpty()) {
        reportError(tr("No package sources set for this application."));
        return;
    }

    for (const Tavlo::PackageSource &source : std::as_const(d->packageSources)) {
        const QUrl url(QStringLiteral("%1/Updates.xml").arg(source.url.toString()),
                       QUrl::TolerantMode);
        auto *info = new UpdatesInfo(source.postLoadComponentScript);
        const QString fileName = Tavlo::pathFromUrl(url);
        info->setFileName(fileName);
        for (const UpdatesInfo &description : std::as_const(d->parsedDescriptions)) {
            if (description.isParsedAs(fileName, source.postLoadComponentScript)) {
                *info = description;
                d->parsed.insert(info);
                break;
            }
        }
        d->updatesInfoList.insert(info, source);
    }
    d->parsedDescriptions.clear();

    if (!downloadUpdateXMLFiles() || d->cancel) {
        clear();
        return;
    }
    if (!removeInvalidObjects() || d->cancel) {
        clear();
        return;
    }
    if (!computeApplicableUpdates() || d->cancel) {
        clear();
        return;
    }

    const int count = int(d->updates.size());
    reportProgress(100, tr("%n update(s) found.", nullptr, count));
    reportDone();
}

bool UpdateFinder::doStop()
{
    d->cancel = true;
    return true;
}

bool UpdateFinder::doPause()
{
    return false;
}

bool UpdateFinder::doResume()
{
    return false;
}

bool UpdateFinder::downloadUpdateXMLFiles()
{
    d->updatesXmlTasksFinished = 0;

    for (auto it = d->updatesInfoList.cbegin(); it != d->updatesInfoList.cend(); ++it) {
        UpdatesInfo *info = it.key();
        if (info->fileName().isEmpty() || d->parsed.contains(info))
            continue;
        ParseJob job;
        auto *watcher = new QFutureWatcher<void>;
        connect(watcher, &QFutureWatcherBase::finished,
                this, &UpdateFinder::parseUpdatesXmlTaskFinished);
        job.run = QtConcurrent::run(QThreadPool::globalInstance(),
                                    [info, future = job.future]() mutable {
                                        future.reportStarted();
                                        future.setExpectedResultCount(1);
                                        if (!future.isCanceled())
                                            info->parseFile();
                                        future.reportFinished();
                                    });
        watcher->setFuture(job.future.future());
        d->xmlFileTasks.append(job);
        d->watchers.append(watcher);
    }

    // Sleeps in the event dispatcher until the next event (a finished job or
    // a stop request) instead of spinning.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    forever {
        QCoreApplication::processEvents(flags);
        flags |= QEventLoop::WaitForMoreEvents;
        if (d->cancel)
            return false;
        const int tasks = int(d->xmlFileTasks.size());
        if (d->updatesXmlTasksFinished == tasks)
            return true;
        const int percent = tasks > 0 ? d->updatesXmlTasksFinished * 100 / tasks : 0;
        reportProgress(percent, tr("Downloading Updates.xml from update sources."));
    }
}

void UpdateFinder::parseUpdatesXmlTaskFinished()
{
    ++d->updatesXmlTasksFinished;
    const int tasks = int(d->xmlFileTasks.size());
    const int percent = tasks > 0 ? d->updatesXmlTasksFinished * 100 / tasks : 0;
    reportProgress(percent * 45 / 100, tr("Downloading Updates.xml from update sources."));

    auto *watcher = static_cast<QFutureWatcher<void> *>(sender());
    watcher->waitForFinished();
    d->watchers.removeOne(watcher);
    watcher->deleteLater();
}

bool UpdateFinder::removeInvalidObjects()
{
    for (auto it = d->updatesInfoList.begin(); it != d->updatesInfoList.end();) {
        UpdatesInfo *info = it.key();
        if (info->isValid()) {
            ++it;
            continue;
        }
        reportError(info->errorString());
        delete info;
        it = d->updatesInfoList.erase(it);
    }
    if (d->updatesInfoList.isEmpty())
        return false;
    reportProgress(49, tr("Updates.xml file(s) downloaded from update sources."));
    return true;
}

bool UpdateFinder::computeApplicableUpdates()
{
    const int count = int(d->updatesInfoList.size());
    int index = 0;
    for (auto it = d->updatesInfoList.cbegin(); it != d->updatesInfoList.cend(); ++it) {
        const QList<UpdateInfo> infos = applicableUpdates(it.key());
        if (infos.isEmpty())
            continue;
        if (d->cancel)
            return false;
        createUpdateObjects(it.value(), infos);
        if (d->cancel)
            return false;
        const int share = count > 0 ? index * 100 / count : 0;
        reportProgress(51 + share * 49 / 100, tr("Computing applicable updates."));
        ++index;
    }
    reportProgress(99, tr("Application updates computed."));
    return true;
}

QList<UpdateInfo> UpdateFinder::applicableUpdates(const UpdatesInfo *updatesInfo) const
{
    if (updatesInfo->updateInfoCount() <= 0)
        return {};
    const std::shared_ptr<LocalPackageHub> hub = d->localPackageHub.lock();
    if (!hub)
        return {};

    const QString appName = updatesInfo->applicationName();
    if (appName == QLatin1String("{AnyApplication}"))
        return updatesInfo->updatesInfo();

    QString names = appName;
    names.replace(QLatin1String(", "), QLatin1String(","));
    names.replace(QLatin1String(" ,"), QLatin1String(","));
    const QStringList applications = names.split(Tavlo::commaRegExp(), Qt::SkipEmptyParts);

    const QString ownName = hub->isValid() ? hub->applicationName()
                                           : QCoreApplication::applicationName();
    if (applications.contains(ownName))
        return updatesInfo->updatesInfo();
    return {};
}

void UpdateFinder::createUpdateObjects(const Tavlo::PackageSource &source,
                                       const QList<UpdateInfo> &infos)
{
    for (const UpdateInfo &info : infos) {
        const int decision = checkPriorityAndVersion(source, info.data);
        if (decision == KeepExisting)
            continue;
        const QString name = info.data.value(QStringLiteral("Name")).toString();
        if (decision == ReplaceExisting)
            delete d->updates.take(name);
        d->updates.insert(name, new Update(source, info));
    }
}

int UpdateFinder::checkPriorityAndVersion(const Tavlo::PackageSource &source,
                                          const UpdateInfoTable &data) const
{
    const QString name = data.value(QStringLiteral("Name")).toString();
    const Update *existing = d->updates.value(name);
    if (!existing)
        return TakeUpdate;

    const QString version = data.value(QStringLiteral("Version")).toString();
    const QString existingVersion = existing->data(QStringLiteral("Version"), QString()).toString();
    const Tavlo::PackageSource existingSource = existing->packageSource();
    const int match = compareVersion(version, existingVersion);
    if (match > 0) {
        qCDebug(Tavlo::lcDeveloperBuild).noquote()
            << QStringLiteral("Remove Package 'Name: %1, Version: %2, Source: %3' found a package "
                              "with higher version 'Name: %1, Version: %4, Source: %5'")
                   .arg(name, existingVersion, sourceName(existingSource), version,
                        sourceName(source));
        return ReplaceExisting;
    }
    if (match == 0 && source.priority > existingSource.priority) {
        qCDebug(Tavlo::lcDeveloperBuild).noquote()
            << QStringLiteral("Remove Package 'Name: %1, Priority: %2, Source: %3' found a package "
                              "with higher priority 'Name: %1, Priority: %4, Source: %5'")
                   .arg(name, QString::number(existingSource.priority), sourceName(existingSource),
                        QString::number(source.priority), sourceName(source));
        return ReplaceExisting;
    }
    return KeepExisting;
}

// Every started parse job has to end before the descriptions it reads are
// released; jobs not yet running are cancelled and skip their parse.
void UpdateFinder::clear()
{
    qDeleteAll(d->updates);
    d->updates.clear();

    for (ParseJob &job : d->xmlFileTasks)
        job.future.cancel();
    for (ParseJob &job : d->xmlFileTasks)
        job.run.waitForFinished();
    d->xmlFileTasks.clear();
    qDeleteAll(d->watchers);
    d->watchers.clear();

    qDeleteAll(d->updatesInfoList.keys());
    d->updatesInfoList.clear();
    d->parsed.clear();
}

} // namespace LumoUpdater
