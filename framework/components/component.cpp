#include "component.h"

#include "abstractcomponentcore.h"
#include "component_p.h"
#include "componentswitches.h"
#include "errors.h"
#include "fileutils.h"
#include "globals.h"
#include "humanreadablesize.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "pathcomponent.h"
#include "update.h"
#include "updateinfotable.h"
#include "updateoperation.h"
#include "utils.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaEnum>
#include <QtCore/QVarLengthArray>
#include <QtQml/QJSEngine>

namespace Tavlo {

namespace {

const QString scName = QStringLiteral("Name");
const QString scDisplayName = QStringLiteral("DisplayName");
const QString scDescription = QStringLiteral("Description");
const QString scDefault = QStringLiteral("Default");
const QString scVirtual = QStringLiteral("Virtual");
const QString scCheckable = QStringLiteral("Checkable");
const QString scExpandedByDefault = QStringLiteral("ExpandedByDefault");
const QString scLocalDependencies = QStringLiteral("LocalDependencies");
const QString scDependencies = QStringLiteral("Dependencies");
const QString scAutoDependOn = QStringLiteral("AutoDependOn");
const QString scForcedInstallation = QStringLiteral("ForcedInstallation");
const QString scForcedUpdate = QStringLiteral("ForcedUpdate");
const QString scEssential = QStringLiteral("Essential");
const QString scTreeName = QStringLiteral("TreeName");
const QString scAutoTreeName = QStringLiteral("AutoTreeName");
const QString scInstalledVersion = QStringLiteral("InstalledVersion");
const QString scUncompressedSize = QStringLiteral("UncompressedSize");
const QString scUncompressedSizeSum = QStringLiteral("UncompressedSizeSum");
const QString scSortingPriority = QStringLiteral("SortingPriority");
const QString scUnstable = QStringLiteral("Unstable");
const QString scUpdateText = QStringLiteral("UpdateText");
const QString scTrue = QStringLiteral("true");
const QString scFalse = QStringLiteral("false");

QString boolText(bool value)
{
    return value ? scTrue : scFalse;
}

bool isTrue(const QString &value)
{
    // Without a lowered copy: flags are read for every component of a tree.
    return value.compare(scTrue, Qt::CaseInsensitive) == 0;
}

QStringList splitNames(const QString &value)
{
    return splitCommaList(value);
}

} // namespace

// -- ComponentPrivate

ComponentPrivate::ComponentPrivate(AbstractComponentCore *core, Component *qq)
    : q(qq)
    , m_core(core)
{
    // A package from a repository sets a dozen values or so.
    m_vars.reserve(16);
}

ComponentPrivate::~ComponentPrivate()
{
    // The pages a script made from the forms go before the forms themselves.
    if (m_core) {
        for (auto it = m_userInterfaces.cbegin(); it != m_userInterfaces.cend(); ++it) {
            m_core->removeWizardPage(q, it.key());
            m_core->removeWizardPageItem(q, it.key());
        }
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_userInterfaces))
        delete widget.data();
}

ScriptEngine *ComponentPrivate::scriptEngine() const
{
    return m_core ? m_core->componentScriptEngine() : nullptr;
}

// -- Component

Component::Component(AbstractComponentCore *core)
    : d(new ComponentPrivate(core, this))
    , m_defaultArchiveTarget(QStringLiteral("@TargetDir@"))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    setPrivate(d);
    // Once per process: the registration normalises the name on every call.
    static const int componentListType = qRegisterMetaType<QList<Component *>>("QList<Tavlo::Component*>");
    Q_UNUSED(componentListType)
}

Component::~Component()
{
    markStateChanged();
    if (d->m_parentComponent)
        d->m_parentComponent->removeComponent(this);

    // Once the run performed them, the core owns the operations.
    if (!d->m_installationPerformed)
        qDeleteAll(d->m_operations);

    // Taken, not copied: clearing a shared list would allocate a new one.
    const QList<Component *> children = std::move(d->m_allChildComponents);
    d->m_allChildComponents.clear();
    d->m_childComponents.clear();
    for (Component *child : children) {
        // The child must not reach back into lists that are going away.
        child->d->m_parentComponent = nullptr;
        delete child;
    }
    delete d;
}

void Component::deleteOwnedOperations()
{
    if (!d->m_installationPerformed)
        qDeleteAll(d->m_operations);
    d->m_operations.clear();
    d->m_licenseOperation = nullptr;
    d->m_minimumProgressOperation = nullptr;
}

AbstractComponentCore *Component::packageManagerCore() const
{
    return d->m_core;
}

QString Component::storedValue(const QString &key) const
{
    return d->m_vars.value(key);
}

QString Component::value(const QString &key, const QString &defaultValue) const
{
    if (key == scDefault)
        return boolText(isDefault());
    return d->m_vars.value(key, defaultValue);
}

void Component::setValue(const QString &key, const QString &value)
{
    // Most keys of a package are absent: an empty text for a key not set
    // changes nothing, and no placeholder can turn it into another text.
    if (value.isEmpty() && !d->m_vars.contains(key))
        return;
    QString normalizedValue = d->m_core ? d->m_core->replaceVariables(value) : value;
    if (d->m_vars.value(key) == normalizedValue)
        return;

    if (key == scDefault && ComponentSwitches::noDefaultInstallation())
        normalizedValue = scFalse;
    if (key == scName)
        d->m_componentName = normalizedValue;
    if (key == scCheckable)
        setCheckable(isTrue(normalizedValue) || (d->m_core && d->m_core->isUpdater()));
    if (key == scExpandedByDefault)
        setExpandedByDefault(isTrue(normalizedValue));
    if (key == scLocalDependencies && d->m_core)
        d->m_core->createLocalDependencyHash(d->m_componentName, normalizedValue);
    if (key == scForcedInstallation) {
        // Only the exact text counts here; a script's "True" stores the flag
        // without touching the item.
        if (value == scTrue && d->m_core && !d->m_core->isUpdater()
            && !ComponentSwitches::noForceInstallation()) {
            setCheckable(false);
            setCheckState(Qt::Checked);
        }
    }
    if (key == scAutoDependOn && d->m_core) {
        d->m_core->createAutoDependencyHash(d->m_componentName, d->m_vars.value(key),
                                            normalizedValue);
    }

    d->m_vars.insert(key, normalizedValue);
    if (key == scSortingPriority)
        d->m_sortingPriority = normalizedValue.toInt();
    else if (key == scDisplayName)
        d->m_displayName = normalizedValue;
    markStateChanged();
    // Called here, not connected: a connection per component costs more
    // than the call, and the item is still updated before any listener.
    updateModelData(key, normalizedValue);
    emit valueChanged(key, normalizedValue);
}

bool Component::removeValue(const QString &key)
{
    if (d->m_vars.remove(key) == 0)
        return false;
    if (key == scSortingPriority)
        d->m_sortingPriority = 0;
    else if (key == scDisplayName)
        d->m_displayName.clear();
    markStateChanged();
    return true;
}

QHash<QString, QString> Component::variables() const
{
    return d->m_vars.toHash();
}

QString Component::name() const
{
    return d->m_componentName;
}

QString Component::displayName() const
{
    return d->m_vars.value(scDisplayName);
}

QString Component::treeName() const
{
    if (d->m_vars.contains(scTreeName))
        return d->m_vars.value(scTreeName);
    if (d->m_vars.contains(scAutoTreeName))
        return d->m_vars.value(scAutoTreeName);
    return name();
}

bool Component::treeNameMoveChildren() const
{
    return d->m_treeNameMoveChildren;
}

void Component::loadDataFromPackage(const LumoUpdater::Update &package)
{
    static const QStringList firstKeys = {
        scName, scDisplayName, scDescription, scDefault, scAutoDependOn,
        QStringLiteral("CompressedSize"), scUncompressedSize, QStringLiteral("Version"),
        QStringLiteral("inheritVersionFrom"), scDependencies,
        QStringLiteral("DownloadableArchives"), scVirtual, scSortingPriority, scEssential,
        scForcedUpdate, scUpdateText, QStringLiteral("NewComponent"),
        QStringLiteral("RequiresAdminRights")
    };
    static const QStringList secondKeys = {
        QStringLiteral("Replaces"), QStringLiteral("ReleaseDate"), scCheckable,
        scExpandedByDefault
    };
    static const QString scContentSha1 = QStringLiteral("ContentSha1");
    // The texts of a record in one pass over it: a record holds a dozen of
    // the two dozen keys read here, and a search per key costs more than
    // the pass. A key the record lacks gives a null text, as a lookup of it
    // in the record would.
    static const QStringList keys = firstKeys + secondKeys
        + QStringList{ scForcedInstallation, scContentSha1 };
    static const QHash<QString, int> slotOf = [] {
        QHash<QString, int> indices;
        for (int i = 0; i < keys.size(); ++i)
            indices.insert(keys.at(i), i);
        return indices;
    }();
    QVarLengthArray<QString, 32> texts(keys.size());
    const LumoUpdater::UpdateInfoTable record = package.updateInfo().data;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const auto found = slotOf.constFind(it.key());
        if (found != slotOf.cend())
            texts[found.value()] = it.value().toString();
    }

    int slot = 0;
    for (const QString &key : firstKeys)
        setValue(key, texts.at(slot++));

    d->m_scriptHash = package.data(QStringLiteral("Script")).toHash();

    for (const QString &key : secondKeys)
        setValue(key, texts.at(slot++));

    QString forced = (record.contains(scForcedInstallation) ? texts.at(slot) : scFalse).toLower();
    ++slot;
    if (ComponentSwitches::noForceInstallation())
        forced = scFalse;
    setValue(scForcedInstallation, forced);

    setValue(scContentSha1, texts.at(slot));

    const auto treeName = package.data(scTreeName).value<std::pair<QString, bool>>();
    setValue(scTreeName, treeName.first);
    d->m_treeNameMoveChildren = treeName.second;

    if (d->m_core && d->m_core->isPackageViewer())
        return;

    setLocalTempPath(pathFromUrl(package.packageSource().url));

    const QStringList uis = splitNames(package.data(QStringLiteral("UserInterfaces")).toString());
    const QStringList qms = splitNames(package.data(QStringLiteral("Translations")).toString());
    // Read as stored: the hash copy of the table is made per component.
    const QVariantMap licenses = package.storedData(QStringLiteral("Licenses")).toMap();
    // The name becomes a folder of the metadata path.
    if ((!uis.isEmpty() || !qms.isEmpty() || !licenses.isEmpty())
        && !isSafePathComponent(name())) {
        throw Error(tr("Cannot load the metadata files of component \"%1\": the name leaves "
                       "the metadata directory.").arg(name()));
    }
    if (!uis.isEmpty())
        loadUserInterfaces(QDir(metadataDirectory()), uis);
    if (!qms.isEmpty())
        loadTranslations(QDir(metadataDirectory()), qms);
    if (!licenses.isEmpty())
        loadLicenses(metadataDirectory(), licenses);

    const QVariant operations = package.data(QStringLiteral("Operations"));
    if (operations.canConvert<QList<std::pair<QString, QVariant>>>())
        m_operationsData = operations.value<QList<std::pair<QString, QVariant>>>();
}

void Component::loadDataFromPackage(const LumoUpdater::LocalPackage &package)
{
    setValue(scName, package.name);
    setValue(scDisplayName, package.title);
    setValue(scDescription, package.description);
    setValue(QStringLiteral("Version"), package.version);
    setValue(QStringLiteral("inheritVersionFrom"), package.inheritVersionFrom);

    setInstalled();

    setValue(scInstalledVersion, package.version);
    setValue(QStringLiteral("LastUpdateDate"), package.lastUpdateDate.toString(Qt::TextDate));
    setValue(QStringLiteral("InstallDate"), package.installDate.toString(Qt::TextDate));
    setValue(scUncompressedSize, QString::number(package.uncompressedSize));
    setValue(scDependencies, package.dependencies.join(QLatin1String(", ")));
    setValue(scAutoDependOn, package.autoDependencies.join(QLatin1String(", ")));
    setValue(scSortingPriority, QString::number(package.sortingPriority));

    setValue(scForcedInstallation, boolText(package.forcedInstallation));
    setValue(scVirtual, boolText(package.isVirtual));
    setValue(scCheckable, boolText(package.checkable));
    setValue(scExpandedByDefault, boolText(package.expandedByDefault));

    setValue(QStringLiteral("ContentSha1"), package.contentSha1);
    setValue(scTreeName, package.treeName.first);
    d->m_treeNameMoveChildren = package.treeName.second;

    setValue(scLocalDependencies, d->m_vars.value(scDependencies));
}

bool Component::isVirtual() const
{
    return isTrue(d->m_vars.value(scVirtual, scFalse));
}

bool Component::forcedInstallation() const
{
    return isTrue(d->m_vars.value(scForcedInstallation, scFalse));
}

bool Component::isEssential() const
{
    return isTrue(d->m_vars.value(scEssential, scFalse));
}

bool Component::isForcedUpdate()
{
    return isInstalled() && isTrue(d->m_vars.value(scForcedUpdate, scFalse));
}

bool Component::isDefault() const
{
    if (isVirtual())
        return false;

    const QString defaultValue = d->m_vars.value(scDefault);
    if (defaultValue.compare(QLatin1String("script"), Qt::CaseInsensitive) != 0)
        return defaultValue.compare(scTrue, Qt::CaseInsensitive) == 0;

    QJSValue result;
    try {
        result = callScriptMethod(QStringLiteral("isDefault"));
    } catch (const Error &error) {
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                                    QStringLiteral("isDefaultError"),
                                    tr("Cannot resolve isDefault in %1").arg(name()),
                                    error.message(), QMessageBox::Ok);
        return false;
    }
    if (result.isError()) {
        const QString text = result.toString();
        qCWarning(lcDeveloperBuild).noquote() << "Value from script is not valid."
            << (text.isEmpty() ? QString::fromLatin1("Unknown error.") : text);
        return false;
    }
    return result.toBool();
}

bool Component::isUnstable() const
{
    return d->m_vars.value(scUnstable) == scTrue;
}

void Component::setInstalled()
{
    if (d->m_installed != 1)
        markStateChanged();
    d->m_installed = 1;
}

bool Component::isInstalled(const QString &version) const
{
    if (version.isEmpty())
        return d->m_installed == 1;
    return d->m_vars.value(scInstalledVersion) == version;
}

void Component::setUninstalled()
{
    if (d->m_installed != 0)
        markStateChanged();
    d->m_installed = 0;
}

bool Component::isUninstalled() const
{
    return d->m_installed == 0;
}

void Component::setUpdateAvailable(bool isUpdateAvailable)
{
    if (d->m_updateIsAvailable != isUpdateAvailable)
        markStateChanged();
    d->m_updateIsAvailable = isUpdateAvailable;
}

bool Component::isUpdateAvailable() const
{
    return d->m_updateIsAvailable && !isUnstable();
}

void Component::markAsPerformedInstallation()
{
    d->m_installationPerformed = true;
}

QUrl Component::repositoryUrl() const
{
    return d->m_repositoryUrl;
}

void Component::setRepositoryUrl(const QUrl &url)
{
    d->m_repositoryUrl = url;
}

bool Component::isFromOnlineRepository() const
{
    return !repositoryUrl().isEmpty();
}

QString Component::localTempPath() const
{
    return d->m_localTempPath;
}

void Component::setLocalTempPath(const QString &tempPath)
{
    d->m_localTempPath = tempPath;
}

QString Component::validatorCallbackName() const
{
    return m_validatorCallbackName;
}

void Component::setValidatorCallbackName(const QString &name)
{
    m_validatorCallbackName = name;
}

void Component::setUnstable(Component::UnstableError error, const QString &errorMessage)
{
    const QList<Component *> dependees = d->m_core ? d->m_core->dependees(this)
                                                   : QList<Component *>();
    markComponentUnstable(error, errorMessage);

    static const QString dependentMessage = QStringLiteral("Dependent on unstable component");
    static const QString descendantMessage = QStringLiteral("Descendant of unstable component");
    for (Component *dependee : dependees) {
        dependee->markComponentUnstable(DepencyToUnstable, dependentMessage);
        const QList<Component *> descendants = dependee->descendantComponents();
        for (Component *descendant : descendants)
            descendant->markComponentUnstable(DescendantOfUnstable, descendantMessage);
    }
    const QList<Component *> descendants = descendantComponents();
    for (Component *descendant : descendants)
        descendant->markComponentUnstable(DescendantOfUnstable, descendantMessage);
}

void Component::markComponentUnstable(Component::UnstableError error, const QString &errorMessage)
{
    setValue(scDefault, scFalse);
    if (!d->m_core || d->m_core->isInstaller() || !isInstalled() || d->m_core->isUpdater())
        setCheckState(Qt::Unchecked);
    setValue(scUnstable, scTrue);

    if (d->m_core) {
        const QMetaEnum metaEnum = QMetaEnum::fromType<Component::UnstableError>();
        emit d->m_core->unstableComponentFound(QLatin1String(metaEnum.valueToKey(error)),
                                               errorMessage, name());
    }
    updateModelData(scDescription, QString());
}

qint64 Component::uncompressedSize(const ComponentModelHelper::InstallAction &action) const
{
    qint64 size = installAction() == action ? d->m_vars.value(scUncompressedSize).toLongLong()
                                            : 0;
    for (const Component *child : std::as_const(d->m_allChildComponents))
        size += child->uncompressedSize(action);
    return size;
}

quint64 Component::updateUncompressedSize()
{
    quint64 sum = 0;
    const InstallAction action = installAction();
    const bool counts = action == Install || action == KeepInstalled;
    if (counts)
        sum = d->m_vars.value(scUncompressedSize).toULongLong();

    for (Component *child : std::as_const(d->m_allChildComponents))
        sum += child->updateUncompressedSize();

    // Most recalculations change no sum, and formatting the size text is
    // what a recalculation of a large tree would spend its time on.
    const QString text = QString::number(sum);
    const bool shown = counts || sum != 0;
    if (d->m_vars.value(scUncompressedSizeSum) == text
        && data(UncompressedSizeRole).isValid() == shown) {
        return sum;
    }
    setValue(scUncompressedSizeSum, text);
    if (shown)
        setData(humanReadableSize(qint64(sum)), UncompressedSizeRole);
    else
        setData(QVariant(), UncompressedSizeRole);
    return sum;
}

QStringList Component::archives() const
{
    // The component's collection of the binary content, in stored order,
    // narrowed to the entries of its version.
    const QString prefix = QStringLiteral("installer://%1/").arg(name());
    const QString version = value(QStringLiteral("Version"));
    QStringList archives;
    const QStringList entries = QDir(prefix).entryList();
    for (const QString &entry : entries) {
        if (entry.contains(version))
            archives.append(prefix + entry);
    }
    return archives;
}

bool Component::SortingPriorityGreaterThan::operator()(const Component *lhs,
                                                       const Component *rhs) const
{
    const int lhsPriority = lhs->d->m_sortingPriority;
    const int rhsPriority = rhs->d->m_sortingPriority;
    if (lhsPriority != rhsPriority)
        return lhsPriority > rhsPriority;
    return lhs->d->m_displayName.compare(rhs->d->m_displayName, Qt::CaseSensitive) < 0;
}

// -- Script hooks

void Component::beginInstallation()
{
    callScriptMethod(QStringLiteral("beginInstallation"));
}

QDebug operator<<(QDebug debug, Component *component)
{
    const auto text = [](bool value) { return value ? "true" : "false"; };
    debug << "component: " << component->name() << '\n';
    debug << "\tisSelected: \t" << text(component->isSelected()) << '\n';
    debug << "\tisInstalled: \t" << text(component->isInstalled()) << '\n';
    debug << "\tisUninstalled: \t" << text(component->isUninstalled()) << '\n';
    debug << "\tupdateRequested: \t" << text(component->updateRequested()) << '\n';
    debug << "\tinstallationRequested: \t" << text(component->installationRequested()) << '\n';
    debug << "\tuninstallationRequested: \t" << text(component->uninstallationRequested())
          << '\n';
    return debug;
}

} // namespace Tavlo
