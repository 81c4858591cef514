// The members whose behaviour later work fills. Each one answers honestly in
// the meantime: an empty result, false, or a Failure status with a text that
// says the feature is not available yet. None of them pretends success.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "localpackagehub.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

namespace {

QString notAvailableText(const char *feature)
{
    return QCoreApplication::translate("Tavlo::PackageManagerCore", "%1 is not available yet.")
        .arg(QLatin1String(feature));
}

} // namespace

void PackageManagerCorePrivate::reportNotAvailable(const char *feature)
{
    setStatus(PackageManagerCore::Failure, notAvailableText(feature));
}

void PackageManagerCore::writeMaintenanceConfigFiles()
{
    d_func()->writeMaintenanceConfigFiles();
}

bool PackageManagerCorePrivate::runOfflineGenerator()
{
    reportNotAvailable("The offline installer generation");
    return false;
}

void PackageManagerCorePrivate::handleMethodInvocationRequest(const QString &)
{
}

PackageManagerCore::Status PackageManagerCore::createOfflineInstaller(const QStringList &, HybridInstaller)
{
    d_func()->reportNotAvailable("Creating an offline installer");
    return status();
}

bool PackageManagerCore::addWizardPage(Component *, const QString &, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPage(Component *, const QString &)
{
    return false;
}

bool PackageManagerCore::addWizardPageItem(Component *, const QString &, int, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPageItem(Component *, const QString &)
{
    return false;
}

bool PackageManagerCore::addWizardPageWarning(const QString &, WizardPage, const QString &, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPageWarning(const QString &)
{
    return false;
}

bool PackageManagerCore::setDefaultPageVisible(int, bool)
{
    return false;
}

void PackageManagerCore::setValidatorForCustomPage(Component *, const QString &, const QString &)
{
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
    return nullptr;
}

ScriptEngine *PackageManagerCore::controlScriptEngine() const
{
    return nullptr;
}

void PackageManagerCore::languageChanged()
{
}

} // namespace Tavlo
