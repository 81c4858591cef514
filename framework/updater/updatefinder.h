#ifndef LUMOUPDATER_UPDATEFINDER_H
#define LUMOUPDATER_UPDATEFINDER_H

#include "packagesource.h"
#include "task.h"
#include "updatesinfo.h"

#include <QtCore/QList>
#include <QtCore/QScopedPointer>
#include <QtCore/QSet>

#include <memory>

namespace LumoUpdater {

class LocalPackageHub;
class Update;

// Reads the Updates.xml of every package source in parallel and keeps one
// update per package name: the higher version, then the higher priority.
class UpdateFinder : public Task
{
    Q_OBJECT
    Q_DISABLE_COPY(UpdateFinder)

public:
    UpdateFinder();
    ~UpdateFinder() override;

    QList<Update *> updates() const;

    void setPackageSources(const QSet<Tavlo::PackageSource> &sources);
    void setLocalPackageHub(std::weak_ptr<LocalPackageHub> hub);
    // Descriptions already read: a source whose Updates.xml one of them
    // is parsed as takes it instead of reading the file again.
    void setParsedDescriptions(const QList<UpdatesInfo> &descriptions);

private Q_SLOTS:
    void parseUpdatesXmlTaskFinished();

private:
    void doRun() override;
    bool doStop() override;
    bool doPause() override;
    bool doResume() override;

    bool downloadUpdateXMLFiles();
    bool removeInvalidObjects();
    bool computeApplicableUpdates();
    QList<UpdateInfo> applicableUpdates(const UpdatesInfo *updatesInfo) const;
    void createUpdateObjects(const Tavlo::PackageSource &source, const QList<UpdateInfo> &infos);
    int checkPriorityAndVersion(const Tavlo::PackageSource &source,
                                const UpdateInfoTable &data) const;
    void clear();

    struct Data;
    QScopedPointer<Data> d;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_UPDATEFINDER_H
