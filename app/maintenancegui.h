#ifndef MAINTENANCEGUI_H
#define MAINTENANCEGUI_H

#include "packagemanagergui.h"

// The maintenance tool's wizard: the installer's pages without the target
// directory, and a restart page shown in every mode but the uninstaller.
class MaintenanceGui : public Tavlo::PackageManagerGui
{
    Q_OBJECT
    Q_DISABLE_COPY(MaintenanceGui)

public:
    enum { RestartPageId = 0x8001 };

    explicit MaintenanceGui(Tavlo::PackageManagerCore *core);
    ~MaintenanceGui() override;

public Q_SLOTS:
    void updateRestartPage();
};

#endif // MAINTENANCEGUI_H
