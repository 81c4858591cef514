#include "restartpage.h"

#include "packagemanagercore.h"
#include "packagemanagergui.h"

#include <QtWidgets/QAbstractButton>

namespace Tavlo {

RestartPage::RestartPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setObjectName(QLatin1String("RestartPage"));
    setColoredTitle(tr("Finished"));
    setShowOnPageList(false);
    setFinalPage(false);
}

int RestartPage::nextId() const
{
    return PackageManagerCore::Introduction;
}

void RestartPage::entering()
{
    PackageManagerGui *wizard = gui();
    if (packageManagerCore()->needsHardRestart()) {
        if (wizard)
            wizard->accept();
        return;
    }
    if (wizard) {
        if (QAbstractButton *finish = wizard->button(QWizard::FinishButton))
            finish->setVisible(false);
    }
    // After the page change has completed.
    QMetaObject::invokeMethod(this, "restart", Qt::QueuedConnection);
}

void RestartPage::leaving()
{
}

} // namespace Tavlo
