#include "update.h"

namespace LumoUpdater {

Update::Update(const Tavlo::PackageSource &packageSource, const UpdateInfo &updateInfo)
    : m_packageSource(packageSource)
    , m_updateInfo(updateInfo)
{
}

QVariant Update::data(const QString &name, const QVariant &defaultValue) const
{
    return m_updateInfo.data.value(name, defaultValue);
}

QVariant Update::storedData(const QString &name) const
{
    return m_updateInfo.data.storedValue(name);
}

Tavlo::PackageSource Update::packageSource() const
{
    return m_packageSource;
}

UpdateInfo Update::updateInfo() const
{
    return m_updateInfo;
}

} // namespace LumoUpdater
