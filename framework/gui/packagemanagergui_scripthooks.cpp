// The control script and the core's requests that change the wizard's
// content.
#include "packagemanagergui.h"

#include "errors.h"
#include "globals.h"
#include "packagemanagergui_p.h"
#include "packagemanagerpage.h"
#include "scriptengine.h"

namespace Tavlo {

void PackageManagerGui::loadControlScript(const QString &scriptPath)
{
    // A script that cannot be loaded throws to the caller; the old context stays.
    d->m_controlScriptContext = m_core->controlScriptEngine()->loadInContext(
        QLatin1String("Controller"), scriptPath, QString());
    qCDebug(lcInstallerInstallLog).noquote() << "Loaded control script" << scriptPath;
}

void PackageManagerGui::executeControlScript(int pageId)
{
    if (const auto *shown = qobject_cast<const PackageManagerPage *>(page(pageId)))
        callControlScriptMethod(shown->objectName() + QLatin1String("Callback"));
}

void PackageManagerGui::callControlScriptMethod(const QString &methodName)
{
    if (d->m_controlScriptContext.isUndefined())
        return;
    try {
        // A callback that returns nothing is no missing callback.
        const bool present = d->m_controlScriptContext.property(methodName).isCallable();
        const QJSValue result = m_core->controlScriptEngine()->callScriptMethod(
            d->m_controlScriptContext, methodName);
        if (result.isUndefined() && !present) {
            qCDebug(lcDeveloperBuild).noquote() << "Control script callback" << methodName
                                                << "does not exist.";
        }
    } catch (const Error &error) {
        qCCritical(lcInstallerInstallLog).noquote() << error.message();
    }
}

// The requests below take shape with the custom pages, widgets and warnings.

void PackageManagerGui::wizardPageInsertionRequested(QWidget *, PackageManagerCore::WizardPage)
{
}

void PackageManagerGui::wizardPageRemovalRequested(QWidget *)
{
}

void PackageManagerGui::wizardWidgetInsertionRequested(QWidget *, PackageManagerCore::WizardPage,
                                                       int)
{
}

void PackageManagerGui::wizardWidgetRemovalRequested(QWidget *)
{
}

void PackageManagerGui::wizardPageWarningInsertionRequested(const QString &,
                                                            PackageManagerCore::WizardPage,
                                                            const QString &, int)
{
}

void PackageManagerGui::wizardPageWarningRemovalRequested(const QString &)
{
}

// A hidden page stays alive in the hash, so showing it again puts back the
// same object under its id.
void PackageManagerGui::wizardPageVisibilityChangeRequested(bool visible, int page)
{
    if (visible && !this->page(page)) {
        if (QWizardPage *hidden = d->m_defaultPages.value(page))
            setPage(page, hidden);
    } else if (!visible && this->page(page)) {
        d->m_defaultPages[page] = this->page(page);
        removePage(page);
    }
    updatePageListWidget();
}

void PackageManagerGui::setValidatorForCustomPageRequested(Component *, const QString &,
                                                           const QString &)
{
}

void PackageManagerGui::setAutomatedPageSwitchEnabled(bool request)
{
    d->m_autoSwitchPage = request;
}

} // namespace Tavlo
