#ifndef ABSTRACTCOMPONENTCORE_H
#define ABSTRACTCOMPONENTCORE_H

#include "abstractmetadatacore.h"
#include "component.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Tavlo {

class ComponentAlias;
class ScriptEngine;

// What the components, their model, aliases and the script engine ask of the
// package manager core beyond what the metadata asks: its modes, its
// component tree, its wizard pages and the answers it keeps. The core
// implements it, so that the components stand below the core; the names,
// signatures, enums and signals are the core's own, so that scripts reach
// them as members of the core object.
class AbstractComponentCore : public QObject, public AbstractMetadataCore
{
    Q_OBJECT
    Q_DISABLE_COPY(AbstractComponentCore)

public:
    enum Status {
        Success = 0,
        Failure = 1,
        Running = 2,
        Canceled = 3,
        Unfinished = 4,
        ForceUpdate = 5,
        EssentialUpdated = 6,
        NoPackagesFound = 7,
        MetaDownloadFailure = 8
    };
    Q_ENUM(Status)

    enum WizardPage {
        Introduction = 0x1000,
        TargetDirectory = 0x2000,
        ComponentSelection = 0x3000,
        LicenseCheck = 0x4000,
        StartMenuSelection = 0x5000,
        ReadyForInstallation = 0x6000,
        PerformInstallation = 0x7000,
        InstallationFinished = 0x8000,
        End = 0xffff
    };
    Q_ENUM(WizardPage)

    enum ComponentTypeFlag {
        Root = 0x1,
        Descendants = 0x2,
        Dependencies = 0x4,
        Replacements = 0x8,
        AllNoReplacements = (Root | Descendants | Dependencies),
        All = (Root | Descendants | Dependencies | Replacements)
    };
    Q_DECLARE_FLAGS(ComponentTypes, ComponentTypeFlag)
    Q_FLAG(ComponentTypes)

    explicit AbstractComponentCore(QObject *parent = nullptr);
    ~AbstractComponentCore() override;

    virtual bool isUpdater() const = 0;
    virtual bool isPackageViewer() const = 0;
    virtual bool foundEssentialUpdate() const = 0;

    virtual QList<Component *> components(ComponentTypes mask,
                                          const QString &regexp = QString()) const = 0;
    Component *componentByName(const QString &identifier) const override = 0;
    virtual QList<Component *> dependees(const Component *component) const = 0;
    virtual ComponentAlias *aliasByName(const QString &name) const = 0;
    virtual void createAutoDependencyHash(const QString &component, const QString &oldValue,
                                          const QString &newValue) const = 0;
    virtual void createLocalDependencyHash(const QString &component,
                                           const QString &dependencies) const = 0;

    virtual QObject *guiObject() const = 0;
    virtual ScriptEngine *componentScriptEngine() const = 0;
    virtual bool removeWizardPage(Component *component, const QString &name) = 0;
    virtual bool removeWizardPageItem(Component *component, const QString &name) = 0;
    virtual QHash<QString, QString> fileDialogAutomaticAnswers() const = 0;

Q_SIGNALS:
    void guiObjectChanged(QObject *gui);
    void unstableComponentFound(const QString &type, const QString &errorMessage,
                                const QString &component);
};

} // namespace Tavlo

Q_DECLARE_OPERATORS_FOR_FLAGS(Tavlo::AbstractComponentCore::ComponentTypes)

#endif // ABSTRACTCOMPONENTCORE_H
