// Downloads and extractions of an installation run at once: each archive is
// extracted as soon as it and its checksum are in, while later ones still
// download. The results are recorded in the order the extractions would have
// had after a complete download, so that the roll-back never depends on
// which archive came first.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "adminrights.h"
#include "component.h"
#include "concurrentoperationrunner.h"
#include "decoderconcurrency.h"
#include "downloadarchivesjob.h"
#include "errors.h"
#include "placementclaims.h"
#include "progresscoordinator.h"
#include "spentarchiveremover.h"
#include "updateoperation.h"

#include <QtCore/QEventLoop>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include <utility>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

namespace {

const QLatin1String scAdmin("admin");

QString canceledText()
{
    return QCoreApplication::translate("Tavlo::PackageManagerCorePrivate",
                                       "Installation canceled by user");
}

} // namespace

bool PackageManagerCorePrivate::canOverlapDownloads(const QList<Component *> &components) const
{
    // The download drops the rights of an elevated run, which its
    // extractions may need: such a run downloads everything first.
    if (AdminRights::isClientActive())
        return false;
    for (const Component *component : components) {
        if (component->value(QStringLiteral("RequiresAdminRights"), QStringLiteral("false"))
            != QLatin1String("false")) {
            return false;
        }
    }
    return true;
}

bool PackageManagerCorePrivate::downloadAndUnpackComponents(const QList<Component *> &components,
                                                            double downloadPart,
                                                            double installPart,
                                                            int extraOperations,
                                                            double *installShare)
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    quint64 totalSize = 0;
    QHash<QString, int> owners;
    const QList<std::pair<QString, QString>> archives
        = archivesToDownload(components, &totalSize, &owners);
    if (archives.isEmpty())
        return false;
    prepareInstalledRegistry();
    // No component's entry clears away what another one's extraction placed.
    const PlacementClaims::Run placements;

    // A component's operations are made once all its archives are in: an
    // Extract is only made for an archive that opens.
    QList<int> waiting(components.size(), 0);
    for (const int owner : std::as_const(owners))
        ++waiting[owner];

    // Each extraction's part of the progress is taken before the operations
    // of the later components exist: from the archives' declared sizes, with
    // one more progress operation per component.
    const double unpackPart = installPart * double(archives.size())
        / double(archives.size() + components.size());
    double unpackWeight = 0;
    const auto weightOf = [&](UpdateOperation *operation) {
        if (totalSize > 0)
            return double(operation->sizeHint()) / double(totalSize) * unpackPart;
        return unpackPart / double(archives.size());
    };

    // Declared before the job and the runner: its removals are waited for
    // last, after the extractions stopped.
    SpentArchiveRemover spent;
    QStringList archiveNames;
    for (const auto &archive : archives)
        archiveNames.append(archive.first);
    spent.expect(archiveNames);
    // A later component's operation may name an earlier one's archive.
    spent.setHeld(true);

    QEventLoop loop;
    int registered = 0;
    DownloadArchivesJob job(m_core, QStringLiteral("downloadArchiveJob"));
    prepareDownloadJob(&job, archives, totalSize, downloadPart, &registered);
    QStringList arrived;
    // Each archive counts once, however often it is told.
    QSet<QString> seen;
    bool jobDone = false;
    ConcurrentOperationRunner runner;
    // Each archive's decoder is counted before its extraction can start.
    DecoderConcurrency decoders(PackageManagerCore::maxConcurrentOperations());
    runner.setMaxThreadCount(decoders.count());
    QList<std::pair<UpdateOperation *, bool>> ended;
    // The context of the connections that reach the locals above: declared
    // after them, it ends them first, so that what the job and the runner
    // tell while they end reaches none of them.
    QObject locals;
    connect(&job, &DownloadArchivesJob::resourceReady, &locals,
            [&](const QString &name, const QString &file) {
                spent.arrived(name, file);
                arrived.append(name);
                if (decoders.addArchive(file))
                    runner.setMaxThreadCount(decoders.count());
                loop.quit();
            });
    connect(&job, &Job::finished, &locals, [&] { jobDone = true; loop.quit(); });
    connect(m_core, &PackageManagerCore::installationInterrupted, &runner,
            &ConcurrentOperationRunner::cancel);
    connect(&runner, &ConcurrentOperationRunner::operationFinished, &locals,
            [&](UpdateOperation *operation, bool result) {
                ended.append({ operation, result });
                loop.quit();
            });

    QList<UpdateOperation *> unpackOperations;
    // Those that need rights wait for the end of the downloads.
    QList<UpdateOperation *> deferred;
    QSet<UpdateOperation *> backedUp;
    QHash<UpdateOperation *, bool> results;
    qsizetype next = 0;
    bool jobResultTaken = false;
    bool jobStoppedHere = false;
    bool stopping = false;
    bool unpackingShown = false;
    QString error;

    const auto needsRights = [this](UpdateOperation *operation) {
        return !m_core->hasAdminRights() && operation->value(scAdmin).toBool();
    };
    const auto showUnpacking = [&] {
        if (unpackingShown)
            return;
        unpackingShown = true;
        coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n')
                                                   + tr("Unpacking components..."));
    };
    const auto showCompleted = [&] {
        if (jobDone && !stopping) {
            coordinator->emitAdditionalProgressStatus(tr("%1 of %2 operations completed.")
                .arg(results.size()).arg(unpackOperations.size()));
        }
    };

    job.start();
    for (;;) {
        // Labels and operations deliver events while they are made: what
        // arrives meanwhile waits for the next round.
        const QStringList names = std::exchange(arrived, {});
        const QList<std::pair<UpdateOperation *, bool>> steps = std::exchange(ended, {});
        for (const QString &name : names) {
            const int owner = owners.value(name, -1);
            if (owner >= 0 && !seen.contains(name)) {
                seen.insert(name);
                --waiting[owner];
            }
        }

        if (jobDone && !jobResultTaken) {
            jobResultTaken = true;
            error = downloadResult(job);
            stopping = stopping || !error.isEmpty();
            // An archive that was passed over leaves nothing to wait for.
            if (error.isEmpty())
                waiting.fill(0);
        }
        if (statusCanceledOrFailed())
            stopping = true;

        // A component's operations are made once all its archives are in and
        // in the components' order, whatever order the archives come in: the
        // stored operations and the roll-back follow that order.
        while (!stopping && next < components.size() && waiting.at(next) <= 0) {
            Component *component = components.at(next++);
            if (next == 1) {
                coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n')
                    + tr("Preparing to unpack components..."));
            }
            QList<UpdateOperation *> operations;
            try {
                operations = component->operations(UpdateOperation::Unpack);
            } catch (const Error &failure) {
                error = failure.message();
                stopping = true;
                break;
            }
            if (!component->operationsCreatedSuccessfully())
                m_core->setCanceled();
            spent.addOperations(component->operations(UpdateOperation::All));
            for (UpdateOperation *operation : std::as_const(operations)) {
                if (statusCanceledOrFailed()) {
                    stopping = true;
                    break;
                }
                unpackOperations.append(operation);
                const double weight = weightOf(operation);
                if (countProgressOperations({ operation }) > 0)
                    unpackWeight += weight;
                connectOperationToInstaller(operation, weight);
                connectOperationCallMethodRequest(operation);
                if (needsRights(operation) || !runner.enqueue(operation, UpdateOperation::Backup))
                    deferred.append(operation);
            }
        }
        if (!stopping && next >= components.size())
            spent.setHeld(false);

        for (const auto &[operation, result] : steps) {
            if (backedUp.contains(operation)) {
                results.insert(operation, result);
                // What it placed stays to the end of the run.
                if (decoders.addFinishedExtraction(operation->value(QStringLiteral("files"))))
                    runner.setMaxThreadCount(decoders.count());
                spent.performed(operation, result && operation->error() == UpdateOperation::NoError);
                showCompleted();
                continue;
            }
            backedUp.insert(operation);
            if (!result || operation->error() != UpdateOperation::NoError)
                logBackupFailure(operation);
            if (stopping)
                continue;
            showUnpacking();
            if (needsRights(operation) || !runner.enqueue(operation, UpdateOperation::Perform))
                deferred.append(operation);
        }

        if (stopping) {
            // Stops the downloads and the extractions in flight; what they
            // wrote is rolled back with the rest.
            if (!jobDone) {
                jobResultTaken = true;
                jobStoppedHere = true;
                job.cancel();
            }
            runner.cancel();
            if (!statusCanceledOrFailed())
                setStatus(PackageManagerCore::Failure);
        }
        if (!arrived.isEmpty() || !ended.isEmpty() || (jobDone && !jobResultTaken))
            continue;
        if (!stopping && next < components.size() && waiting.at(next) <= 0)
            continue;
        if (runner.pendingCount() == 0 && jobDone
            && (stopping || next >= components.size())) {
            break;
        }
        loop.exec();
    }

    const bool canceledDownload = job.error() == JobError::Canceled && !jobStoppedHere;
    bool adminRightsGained = false;
    const auto rights = qScopeGuard([&] {
        if (adminRightsGained)
            m_core->dropAdminRights();
    });
    if (!stopping && !deferred.isEmpty()) {
        // What needs rights, or could not start at once, waits for the
        // downloads to end: rights once for all of it, then the backups
        // still to do, then the extractions, all of them at once.
        if (!m_core->hasAdminRights())
            adminRightsGained = m_core->gainAdminRights();
        QList<UpdateOperation *> toBackUp;
        for (UpdateOperation *operation : std::as_const(deferred)) {
            if (!backedUp.contains(operation))
                toBackUp.append(operation);
        }
        runner.setOperations(&toBackUp);
        runner.setType(UpdateOperation::Backup);
        runner.run();
        if (statusCanceledOrFailed())
            throw Error(canceledText());
        showUnpacking();
        runner.setOperations(&deferred);
        runner.setType(UpdateOperation::Perform);
        const QHash<UpdateOperation *, bool> deferredResults = runner.run();
        for (auto it = deferredResults.cbegin(); it != deferredResults.cend(); ++it)
            results.insert(it.key(), it.value());
    }

    sortLargestFirst(&unpackOperations);
    if (stopping) {
        // Nothing is asked any more: the run ends. What ran is recorded as
        // after a cancel, so that the roll-back takes it all back.
        for (UpdateOperation *operation : std::as_const(unpackOperations)) {
            const auto result = results.constFind(operation);
            if (result == results.cend())
                continue;
            if (result.value() || operation->value(QStringLiteral("files")).isValid())
                m_performedOperationsCurrentSession.append(operation);
        }
        coordinator->emitAdditionalProgressStatus(QString());
        if (!error.isEmpty())
            throw Error(error);
        throw Error(canceledDownload ? PackageManagerCore::tr("Installation canceled by user.")
                                     : canceledText());
    }

    showUnpacking();
    const QString failure = recordUnpackResults(unpackOperations, results);
    coordinator->emitAdditionalProgressStatus(QString());
    if (!failure.isEmpty())
        throw Error(failure);
    if (statusCanceledOrFailed())
        throw Error(canceledText());
    coordinator->emitDetailTextChanged(tr("Done"));

    const int operationCount = countProgressOperations(components) + extraOperations;
    const int installOperations = operationCount - countProgressOperations(unpackOperations);
    *installShare = installOperations > 0
        ? qMax(0.0, installPart - unpackWeight) / installOperations : 0.0;
    return true;
}

} // namespace Tavlo
