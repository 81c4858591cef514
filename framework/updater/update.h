#ifndef LUMOUPDATER_UPDATE_H
#define LUMOUPDATER_UPDATE_H

#include "packagesource.h"
#include "updatesinfo.h"

namespace LumoUpdater {

// One available package: a record of Updates.xml and the source it came from.
class Update
{
public:
    Update(const Tavlo::PackageSource &packageSource, const UpdateInfo &updateInfo);

    QVariant data(const QString &name, const QVariant &defaultValue = QVariant()) const;
    QVariant storedData(const QString &name) const;
    Tavlo::PackageSource packageSource() const;
    UpdateInfo updateInfo() const;

private:
    const Tavlo::PackageSource m_packageSource;
    const UpdateInfo m_updateInfo;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_UPDATE_H
