// The core's side of scripting and of the wizard: the GUI object, the two
// script engines, the page requests that scripts make and the blocking
// method calls of operations that run on worker threads.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "globals.h"
#include "scriptengine.h"

#include <QtCore/QMetaObject>

namespace Tavlo {

namespace {

Q_DECL_COLD_FUNCTION void logHeadlessSkip(const char *what, const QString &name)
{
    qCDebug(lcDeveloperBuild).noquote().nospace() << "Headless installation: skip " << what
                                                  << ": " << name;
}

} // namespace

bool PackageManagerCore::addWizardPage(Component *component, const QString &name, int page)
{
    if (isCommandLineInstance()) {
        logHeadlessSkip("wizard page addition", name);
        return false;
    }
    QWidget *widget = component ? component->userInterface(name) : nullptr;
    if (!widget)
        return false;
    emit wizardPageInsertionRequested(widget, static_cast<WizardPage>(page));
    return true;
}

bool PackageManagerCore::removeWizardPage(Component *component, const QString &name)
{
    if (isCommandLineInstance()) {
        logHeadlessSkip("wizard page removal", name);
        return false;
    }
    QWidget *widget = component ? component->userInterface(name) : nullptr;
    if (!widget)
        return false;
    emit wizardPageRemovalRequested(widget);
    return true;
}

bool PackageManagerCore::addWizardPageItem(Component *component, const QString &name, int page,
                                           int position)
{
    if (isCommandLineInstance()) {
        logHeadlessSkip("wizard page item addition", name);
        return false;
    }
    QWidget *widget = component ? component->userInterface(name) : nullptr;
    if (!widget)
        return false;
    emit wizardWidgetInsertionRequested(widget, static_cast<WizardPage>(page), position);
    return true;
}

bool PackageManagerCore::removeWizardPageItem(Component *component, const QString &name)
{
    if (isCommandLineInstance())
        return false;
    QWidget *widget = component ? component->userInterface(name) : nullptr;
    if (!widget)
        return false;
    emit wizardWidgetRemovalRequested(widget);
    return true;
}

bool PackageManagerCore::addWizardPageWarning(const QString &message, WizardPage page,
                                              const QString &id, int position)
{
    if (isCommandLineInstance()) {
        logHeadlessSkip("warning page item addition", id);
        return false;
    }
    emit wizardPageWarningInsertionRequested(message, page, id, position);
    return true;
}

bool PackageManagerCore::removeWizardPageWarning(const QString &id)
{
    if (isCommandLineInstance())
        return false;
    emit wizardPageWarningRemovalRequested(id);
    return true;
}

bool PackageManagerCore::setDefaultPageVisible(int page, bool visible)
{
    emit wizardPageVisibilityChangeRequested(visible, page);
    return true;
}

void PackageManagerCore::setValidatorForCustomPage(Component *component, const QString &name,
                                                   const QString &callbackName)
{
    emit setValidatorForCustomPageRequested(component, name, callbackName);
}

QObject *PackageManagerCore::guiObject() const
{
    return d_func()->m_guiObject;
}

void PackageManagerCore::setGuiObject(QObject *gui)
{
    Q_D(PackageManagerCore);
    if (gui == d->m_guiObject)
        return;
    d->m_guiObject = gui;
    emit guiObjectChanged(gui);
}

ScriptEngine *PackageManagerCore::componentScriptEngine() const
{
    Q_D(const PackageManagerCore);
    if (!d->m_componentScriptEngine)
        d->m_componentScriptEngine = new ScriptEngine(const_cast<PackageManagerCore *>(this));
    return d->m_componentScriptEngine;
}

ScriptEngine *PackageManagerCore::controlScriptEngine() const
{
    Q_D(const PackageManagerCore);
    if (!d->m_controlScriptEngine)
        d->m_controlScriptEngine = new ScriptEngine(const_cast<PackageManagerCore *>(this));
    return d->m_controlScriptEngine;
}

void PackageManagerCore::languageChanged()
{
    const QList<Component *> all = components(All);
    for (Component *component : all)
        component->languageChanged();
}

void PackageManagerCorePrivate::handleMethodInvocationRequest(const QString &invokableMethodName)
{
    QObject *obj = sender();
    if (obj)
        QMetaObject::invokeMethod(obj, qPrintable(invokableMethodName));
}

} // namespace Tavlo
