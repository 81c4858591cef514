#include "settings.h"
#include "settings_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>

#include <cmath>
#include <limits>

namespace Tavlo {

using RepositoryUpdates = QMultiHash<QString, QPair<Repository, Repository>>;

namespace {

const QString scRepositories = QStringLiteral("Repositories");
const QString scUserRepositories = QStringLiteral("UserRepositories");
const QString scTemporaryRepositories = QStringLiteral("TemporaryRepositories");
const QString scRepositoryCategories = QStringLiteral("RepositoryCategories");

int scaledLength(const QString &number, qreal unit)
{
    const double length = std::round(number.toDouble() * unit);
    // Keeps the conversion defined for absurd values such as "1e300em".
    if (!std::isfinite(length) || length > std::numeric_limits<int>::max()
            || length < std::numeric_limits<int>::min()) {
        return 0;
    }
    return int(length);
}

// Lengths are pixels ("800", "800px"), or multiples of the application
// font's height ("1.5em") or x-height ("2ex").
int lengthToInt(const QVariant &variant)
{
    QString length = variant.toString().trimmed();
    if (length.endsWith(QLatin1String("em"), Qt::CaseInsensitive)) {
        length.chop(2);
        return scaledLength(length, QFontMetricsF(QGuiApplication::font()).height());
    }
    if (length.endsWith(QLatin1String("ex"), Qt::CaseInsensitive)) {
        length.chop(2);
        return scaledLength(length, QFontMetricsF(QGuiApplication::font()).xHeight());
    }
    if (length.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        length.chop(2);
    return length.toInt(); // 0 when not an integer or out of range
}

// QSet::insert() keeps an equal item that is already in the set.
template <typename T>
QSet<T> valuesAsSet(const QVariantList &values, QSet<T> set = {})
{
    for (const QVariant &value : values)
        set.insert(value.value<T>());
    return set;
}

bool urlMatches(const QUrl &lhs, const QUrl &rhs)
{
    return lhs.matches(rhs, QUrl::NormalizePathSegments);
}

bool containsMatch(const QMultiHash<QUrl, Repository> &table, const QUrl &url)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (urlMatches(it.key(), url))
            return true;
    }
    return false;
}

// Replacements first, then removals, then additions, whatever their order
// in the repository description.
bool applyRepositoryUpdates(const RepositoryUpdates &updates, QMultiHash<QUrl, Repository> *table)
{
    bool changed = false;

    const auto replacements = updates.values(QStringLiteral("replace"));
    for (const auto &pair : replacements) {
        if (containsMatch(*table, pair.first.url())) {
            table->remove(pair.first.url());
            table->insert(pair.second.url(), pair.second);
            changed = true;
        }
    }

    const auto removals = updates.values(QStringLiteral("remove"));
    for (const auto &pair : removals) {
        for (auto it = table->begin(); it != table->end();) {
            if (urlMatches(it.key(), pair.first.url())) {
                it = table->erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }

    const auto additions = updates.values(QStringLiteral("add"));
    for (const auto &pair : additions) {
        if (!containsMatch(*table, pair.first.url())) {
            table->insert(pair.first.url(), pair.first);
            changed = true;
        }
    }
    return changed;
}

} // namespace

QString Settings::Private::absolutePathFromKey(const QString &key, const QString &suffix) const
{
    const QString value = m_data.value(key).toString();
    if (value.isEmpty())
        return QString();

    const QString path = value + suffix;
    if (QFileInfo(path).isRelative())
        return m_data.value(QStringLiteral("Prefix")).toString() + QLatin1Char('/') + path;
    return path;
}

Settings::Settings()
    : d(new Private)
{
}

Settings::Settings(const Settings &other) = default;
Settings &Settings::operator=(const Settings &other) = default;
Settings::~Settings() = default;

QVariant Settings::value(const QString &key, const QVariant &defaultValue) const
{
    return d->m_data.value(key, defaultValue);
}

QVariantList Settings::values(const QString &key, const QVariantList &defaults) const
{
    const QVariantList list = d->m_data.values(key);
    return list.isEmpty() ? defaults : list;
}

bool Settings::containsValue(const QString &key) const
{
    return d->m_data.contains(key);
}

#define TAVLO_TEXT_ACCESSOR(name, key) \
    QString Settings::name() const { return d->m_data.value(QStringLiteral(key)).toString(); }

TAVLO_TEXT_ACCESSOR(applicationName, "Name")
TAVLO_TEXT_ACCESSOR(version, "Version")
TAVLO_TEXT_ACCESSOR(title, "Title")
TAVLO_TEXT_ACCESSOR(publisher, "Publisher")
TAVLO_TEXT_ACCESSOR(url, "ProductUrl")
TAVLO_TEXT_ACCESSOR(targetDir, "TargetDir")
TAVLO_TEXT_ACCESSOR(adminTargetDir, "AdminTargetDir")
TAVLO_TEXT_ACCESSOR(startMenuDir, "StartMenuDir")
TAVLO_TEXT_ACCESSOR(maintenanceToolName, "MaintenanceToolName")
TAVLO_TEXT_ACCESSOR(maintenanceToolIniFile, "MaintenanceToolIniFile")
TAVLO_TEXT_ACCESSOR(maintenanceToolAlias, "MaintenanceToolAlias")
TAVLO_TEXT_ACCESSOR(removeTargetDir, "RemoveTargetDir")
TAVLO_TEXT_ACCESSOR(runProgram, "RunProgram")
TAVLO_TEXT_ACCESSOR(runProgramDescription, "RunProgramDescription")
TAVLO_TEXT_ACCESSOR(configurationFileName, "TargetConfigurationFile")
TAVLO_TEXT_ACCESSOR(controlScript, "ControlScript")
TAVLO_TEXT_ACCESSOR(titleColor, "TitleColor")
TAVLO_TEXT_ACCESSOR(wizardStyle, "WizardStyle")

#undef TAVLO_TEXT_ACCESSOR

#define TAVLO_FLAG_ACCESSOR(name, key, defaultValue) \
    bool Settings::name() const { return d->m_data.value(QStringLiteral(key), defaultValue).toBool(); }

TAVLO_FLAG_ACCESSOR(allowNonAsciiCharacters, "AllowNonAsciiCharacters", false)
TAVLO_FLAG_ACCESSOR(allowUnstableComponents, "AllowUnstableComponents", true)
TAVLO_FLAG_ACCESSOR(disableCommandLineInterface, "DisableCommandLineInterface", false)
TAVLO_FLAG_ACCESSOR(wizardShowPageList, "WizardShowPageList", true)
TAVLO_FLAG_ACCESSOR(persistentLocalCache, "PersistentLocalCache", true)
TAVLO_FLAG_ACCESSOR(installActionColumnVisible, "InstallActionColumnVisible", false)
TAVLO_FLAG_ACCESSOR(allowSpaceInPath, "AllowSpaceInPath", true)
TAVLO_FLAG_ACCESSOR(allowRepositoriesForOfflineInstaller, "AllowRepositoriesForOfflineInstaller", true)
TAVLO_FLAG_ACCESSOR(disableAuthorizationFallback, "DisableAuthorizationFallback", false)
TAVLO_FLAG_ACCESSOR(saveDefaultRepositories, "SaveDefaultRepositories", true)
TAVLO_FLAG_ACCESSOR(supportsModify, "SupportsModify", true)
TAVLO_FLAG_ACCESSOR(repositorySettingsPageVisible, "RepositorySettingsPageVisible", true)
TAVLO_FLAG_ACCESSOR(dependsOnLocalInstallerBinary, "DependsOnLocalInstallerBinary", false)
TAVLO_FLAG_ACCESSOR(createLocalRepository, "CreateLocalRepository", false)

#undef TAVLO_FLAG_ACCESSOR

int Settings::wizardDefaultWidth() const
{
    const QVariant width = d->m_data.value(QStringLiteral("WizardDefaultWidth"));
    if (!width.isValid())
        return wizardShowPageList() ? 800 : 0;
    return lengthToInt(width);
}

int Settings::wizardDefaultHeight() const
{
    return lengthToInt(d->m_data.value(QStringLiteral("WizardDefaultHeight")));
}

int Settings::wizardMinimumWidth() const
{
    return lengthToInt(d->m_data.value(QStringLiteral("WizardMinimumWidth")));
}

int Settings::wizardMinimumHeight() const
{
    return lengthToInt(d->m_data.value(QStringLiteral("WizardMinimumHeight")));
}

#define TAVLO_PATH_ACCESSOR(name, key) \
    QString Settings::name() const { return d->absolutePathFromKey(QStringLiteral(key)); }

TAVLO_PATH_ACCESSOR(logo, "Logo")
TAVLO_PATH_ACCESSOR(watermark, "Watermark")
TAVLO_PATH_ACCESSOR(banner, "Banner")
TAVLO_PATH_ACCESSOR(background, "Background")
TAVLO_PATH_ACCESSOR(pageListPixmap, "PageListPixmap")
TAVLO_PATH_ACCESSOR(styleSheet, "StyleSheet")
TAVLO_PATH_ACCESSOR(aliasDefinitionsFile, "AliasDefinitionsFile")
TAVLO_PATH_ACCESSOR(installerWindowIcon, "InstallerWindowIcon")

#undef TAVLO_PATH_ACCESSOR

QString Settings::installerApplicationIcon() const
{
    return d->absolutePathFromKey(QStringLiteral("InstallerApplicationIcon"), systemIconSuffix());
}

QString Settings::systemIconSuffix()
{
    return QStringLiteral(".png");
}

QStringList Settings::translations() const
{
    const QVariant value = d->m_data.value(QStringLiteral("Translations"));
    return value.canConvert<QStringList>() ? value.toStringList() : QStringList();
}

void Settings::setTranslations(const QStringList &translations)
{
    d->setValue(QStringLiteral("Translations"), translations);
}

QStringList Settings::runProgramArguments() const
{
    const QVariant value = d->m_data.value(QStringLiteral("RunProgramArguments"));
    return value.canConvert<QStringList>() ? value.toStringList() : QStringList();
}

void Settings::setRunProgramArguments(const QStringList &arguments)
{
    d->setValue(QStringLiteral("RunProgramArguments"), arguments);
}

QVariantMap Settings::productImages() const
{
    const QVariant value = d->m_data.value(QStringLiteral("ProductImages"));
    return value.canConvert<QVariantMap>() ? value.toMap() : QVariantMap();
}

void Settings::setProductImages(const QVariantMap &images)
{
    d->setValue(QStringLiteral("ProductImages"), images);
}

QString Settings::repositoryCategoryDisplayName() const
{
    const QString name = d->m_data.value(QStringLiteral("RepositoryCategoryDisplayName")).toString();
    return name.isEmpty() ? QCoreApplication::translate("Settings", "Categories") : name;
}

void Settings::setRepositoryCategoryDisplayName(const QString &displayName)
{
    d->setValue(QStringLiteral("RepositoryCategoryDisplayName"), displayName);
}

void Settings::setRepositorySettingsPageVisible(bool visible)
{
    d->setValue(QStringLiteral("RepositorySettingsPageVisible"), visible);
}

void Settings::setPersistentLocalCache(bool persistent)
{
    d->setValue(QStringLiteral("PersistentLocalCache"), persistent);
}

void Settings::setAllowUnstableComponents(bool allow)
{
    d->setValue(QStringLiteral("AllowUnstableComponents"), allow);
}

void Settings::setSaveDefaultRepositories(bool save)
{
    d->setValue(QStringLiteral("SaveDefaultRepositories"), save);
}

QString Settings::localCacheDir() const
{
    const QString key = QStringLiteral("LocalCacheDir");
    if (d->m_data.contains(key))
        return d->m_data.value(key).toString();
    // Name-based, so the same product always finds its cache again.
    const QUuid uuid = QUuid::createUuidV3(QUuid(), applicationName().toUtf8());
    return QStringLiteral("tavlo/") + uuid.toString(QUuid::WithoutBraces);
}

void Settings::setLocalCacheDir(const QString &dir)
{
    d->setValue(QStringLiteral("LocalCacheDir"), dir);
}

QString Settings::localCachePath() const
{
    const QString key = QStringLiteral("LocalCachePath");
    if (d->m_data.contains(key))
        return d->m_data.value(key).toString();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QLatin1Char('/') + localCacheDir();
}

void Settings::setLocalCachePath(const QString &path)
{
    d->setValue(QStringLiteral("LocalCachePath"), path);
}

Settings::ProxyType Settings::proxyType() const
{
    return ProxyType(d->m_data.value(QStringLiteral("ProxyType"), NoProxy).toInt());
}

void Settings::setProxyType(ProxyType type)
{
    d->setValue(QStringLiteral("ProxyType"), int(type));
}

QNetworkProxy Settings::httpProxy() const
{
    const QVariant value = d->m_data.value(QStringLiteral("HttpProxy"));
    return value.canConvert<QNetworkProxy>() ? value.value<QNetworkProxy>() : QNetworkProxy();
}

void Settings::setHttpProxy(const QNetworkProxy &proxy)
{
    d->setValue(QStringLiteral("HttpProxy"), QVariant::fromValue(proxy));
}

QNetworkProxy Settings::ftpProxy() const
{
    const QVariant value = d->m_data.value(QStringLiteral("FtpProxy"));
    return value.canConvert<QNetworkProxy>() ? value.value<QNetworkProxy>() : QNetworkProxy();
}

void Settings::setFtpProxy(const QNetworkProxy &proxy)
{
    d->setValue(QStringLiteral("FtpProxy"), QVariant::fromValue(proxy));
}

// -- repository sets

namespace {

void addRepositories(QMultiHash<QString, QVariant> *data, const QString &key,
                     const QSet<Repository> &repositories)
{
    for (const Repository &repository : repositories)
        data->insert(key, QVariant::fromValue(repository));
}

void replaceRepositories(QMultiHash<QString, QVariant> *data, const QString &key,
                         const QSet<Repository> &repositories)
{
    data->remove(key);
    addRepositories(data, key, repositories);
}

} // namespace

QSet<Repository> Settings::defaultRepositories() const
{
    return valuesAsSet<Repository>(d->m_data.values(scRepositories));
}

void Settings::setDefaultRepositories(const QSet<Repository> &repositories)
{
    replaceRepositories(&d->m_data, scRepositories, repositories);
}

void Settings::addDefaultRepositories(const QSet<Repository> &repositories)
{
    addRepositories(&d->m_data, scRepositories, repositories);
}

QSet<Repository> Settings::userRepositories() const
{
    return valuesAsSet<Repository>(d->m_data.values(scUserRepositories));
}

void Settings::setUserRepositories(const QSet<Repository> &repositories)
{
    replaceRepositories(&d->m_data, scUserRepositories, repositories);
}

void Settings::addUserRepositories(const QSet<Repository> &repositories)
{
    addRepositories(&d->m_data, scUserRepositories, repositories);
}

QSet<Repository> Settings::temporaryRepositories() const
{
    return valuesAsSet<Repository>(d->m_data.values(scTemporaryRepositories));
}

void Settings::setTemporaryRepositories(const QSet<Repository> &repositories, bool replace)
{
    d->m_data.remove(scTemporaryRepositories);
    addTemporaryRepositories(repositories, replace);
}

void Settings::addTemporaryRepositories(const QSet<Repository> &repositories, bool replace)
{
    d->m_replacementRepos = replace;
    addRepositories(&d->m_data, scTemporaryRepositories, repositories);
}

bool Settings::hasReplacementRepos() const
{
    return d->m_replacementRepos;
}

QSet<Repository> Settings::repositories() const
{
    if (d->m_replacementRepos)
        return temporaryRepositories();

    // Of equal repositories the first inserted stays: defaults win.
    QSet<Repository> set = valuesAsSet<Repository>(d->m_data.values(scRepositories));
    set = valuesAsSet(d->m_data.values(scUserRepositories), set);
    return valuesAsSet(d->m_data.values(scTemporaryRepositories), set);
}

QSet<RepositoryCategory> Settings::repositoryCategories() const
{
    return valuesAsSet<RepositoryCategory>(d->m_data.values(scRepositoryCategories));
}

QMap<QString, RepositoryCategory> Settings::organizedRepositoryCategories() const
{
    QMap<QString, RepositoryCategory> map;
    const QSet<RepositoryCategory> categories = repositoryCategories();
    for (const RepositoryCategory &category : categories)
        map.insert(category.displayname(), category);
    return map;
}

void Settings::setRepositoryCategories(const QSet<RepositoryCategory> &categories)
{
    d->m_data.remove(scRepositoryCategories);
    addRepositoryCategories(categories);
}

void Settings::addRepositoryCategories(const QSet<RepositoryCategory> &categories)
{
    for (const RepositoryCategory &category : categories)
        d->m_data.insert(scRepositoryCategories, QVariant::fromValue(category));
}

namespace {

Settings::UpdateResult updateRepositories(QMultiHash<QString, QVariant> *data, const QString &key,
                                          const RepositoryUpdates &updates)
{
    if (updates.isEmpty())
        return Settings::NothingUpdated;

    QMultiHash<QUrl, Repository> table;
    const QVariantList stored = data->values(key);
    for (const QVariant &value : stored) {
        const Repository repository = value.value<Repository>();
        table.insert(repository.url(), repository);
    }
    if (!applyRepositoryUpdates(updates, &table))
        return Settings::NothingUpdated;

    const QList<Repository> repositories = table.values();
    replaceRepositories(data, key, QSet<Repository>(repositories.cbegin(), repositories.cend()));
    return Settings::RepositoriesUpdated;
}

} // namespace

Settings::UpdateResult Settings::updateDefaultRepositories(const RepositoryUpdates &updates)
{
    return updateRepositories(&d->m_data, scRepositories, updates);
}

Settings::UpdateResult Settings::updateUserRepositories(const RepositoryUpdates &updates)
{
    return updateRepositories(&d->m_data, scUserRepositories, updates);
}

Settings::UpdateResult Settings::updateRepositoryCategories(const RepositoryUpdates &updates)
{
    if (updates.isEmpty())
        return NothingUpdated;

    // Only the newest replacement concerns categories.
    const auto replacements = updates.values(QStringLiteral("replace"));
    const QPair<Repository, Repository> replacement = replacements.isEmpty()
        ? qMakePair(Repository(), Repository()) : replacements.first();

    QList<RepositoryCategory> categories = repositoryCategories().values();
    bool changed = false;
    for (RepositoryCategory &category : categories) {
        QSet<Repository> repositories = category.repositories();
        if (!repositories.contains(replacement.first))
            continue;
        repositories.remove(replacement.first);
        repositories.insert(replacement.second);
        category.setRepositories(repositories, true);
        changed = true;
    }
    if (!changed)
        return NothingUpdated;

    setRepositoryCategories(QSet<RepositoryCategory>(categories.cbegin(), categories.cend()));
    return RepositoriesUpdated;
}

} // namespace Tavlo
