#include "wizardpages.h"

#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"
#include "packagemanagerpagefactory.h"
#include "scriptengine.h"

namespace WizardPages {

QList<int> &registeredPages()
{
    static QList<int> pages;
    return pages;
}

void addExtraPages(Tavlo::PackageManagerGui *gui)
{
    Tavlo::PackageManagerCore *core = gui->packageManagerCore();
    for (const int id : qAsConst(registeredPages())) {
        if (Tavlo::PackageManagerPage *page = Tavlo::PackageManagerPageFactory::instance().create(id, core))
            gui->setPage(id, page);
    }
}

void publishPages(Tavlo::PackageManagerGui *gui)
{
    Tavlo::PackageManagerCore *core = gui->packageManagerCore();
    for (const int id : gui->pageIds()) {
        core->controlScriptEngine()->addToGlobalObject(gui->page(id));
        core->componentScriptEngine()->addToGlobalObject(gui->page(id));
    }
}

} // namespace WizardPages
