#ifndef INSTALLERGUI_H
#define INSTALLERGUI_H

#include "packagemanagergui.h"

// The installer's wizard: the extra pages, then the standard installer pages.
class InstallerGui : public Tavlo::PackageManagerGui
{
    Q_OBJECT
    Q_DISABLE_COPY(InstallerGui)

public:
    explicit InstallerGui(Tavlo::PackageManagerCore *core);
    ~InstallerGui() override;
};

#endif // INSTALLERGUI_H
