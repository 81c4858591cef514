// The item models over the component tree that the core hands out: one for
// all components and one for the updater's, each following the resets of
// its list.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "componentmodel.h"
#include "componentsortfilterproxymodel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace Tavlo {

namespace {

QMutex globalModelMutex;

// The model empties when a rebuild starts and shows the new list at its end.
template<typename Start, typename Finish>
ComponentModel *followResets(PackageManagerCore *core, ComponentModel *model, Start start,
                             Finish finish)
{
    QObject::connect(core, start, model, [model] { model->reset(); }, Qt::DirectConnection);
    QObject::connect(core, finish, model, &ComponentModel::reset);
    return model;
}

} // namespace

ComponentModel *PackageManagerCore::componentModel(PackageManagerCore *core,
                                                   const QString &objectName) const
{
    auto *model = new ComponentModel(6, core);
    model->setObjectName(objectName);
    const char *const headers[] = { QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "Component Name"),
                                    QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "Action"),
                                    QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "Installed Version"),
                                    QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "New Version"),
                                    QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "Release Date"),
                                    QT_TRANSLATE_NOOP("Tavlo::ComponentModel", "Size") };
    for (int column = 0; column < 6; ++column) {
        model->setHeaderData(column, Qt::Horizontal,
            QCoreApplication::translate("Tavlo::ComponentModel", headers[column]), Qt::EditRole);
    }
    return model;
}

ComponentModel *PackageManagerCore::defaultComponentModel() const
{
    Q_D(const PackageManagerCore);
    QMutexLocker _(&globalModelMutex);
    if (!d->m_defaultModel) {
        auto *self = const_cast<PackageManagerCore *>(this);
        const_cast<PackageManagerCorePrivate *>(d)->m_defaultModel = followResets(self,
            componentModel(self, QStringLiteral("AllComponentsModel")),
            &PackageManagerCore::startAllComponentsReset,
            &PackageManagerCore::finishAllComponentsReset);
    }
    return d->m_defaultModel;
}

ComponentModel *PackageManagerCore::updaterComponentModel() const
{
    Q_D(const PackageManagerCore);
    QMutexLocker _(&globalModelMutex);
    if (!d->m_updaterModel) {
        auto *self = const_cast<PackageManagerCore *>(this);
        const_cast<PackageManagerCorePrivate *>(d)->m_updaterModel = followResets(self,
            componentModel(self, QStringLiteral("UpdaterComponentsModel")),
            &PackageManagerCore::startUpdaterComponentsReset,
            &PackageManagerCore::finishUpdaterComponentsReset);
    }
    return d->m_updaterModel;
}

ComponentSortFilterProxyModel *PackageManagerCore::componentSortFilterProxyModel()
{
    Q_D(PackageManagerCore);
    if (!d->m_componentSortFilterProxyModel) {
        d->m_componentSortFilterProxyModel = new ComponentSortFilterProxyModel(this);
        d->m_componentSortFilterProxyModel->setRecursiveFilteringEnabled(true);
        d->m_componentSortFilterProxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    }
    return d->m_componentSortFilterProxyModel;
}

} // namespace Tavlo
