#ifndef TAVLO_SETTINGS_H
#define TAVLO_SETTINGS_H

#include "repository.h"
#include "repositorycategory.h"

#include <QtCore/QMap>
#include <QtCore/QMultiHash>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkProxy>

namespace Tavlo {

// The installer configuration: what config.xml holds, plus the run-time
// settings put into it later. An implicitly shared value.
class Settings
{
public:
    enum ParseMode {
        Strict = 0,
        Relaxed = 1
    };

    // A fixed type: network.xml may hold any number here, and the proxy factory
    // decides what an unknown one means.
    enum ProxyType : int {
        NoProxy = 0,
        SystemProxy = 1,
        ManualProxy = 2
    };

    enum UpdateResult {
        RepositoriesUpdated = 0,
        NothingUpdated = 1
    };

    Settings();
    Settings(const Settings &other);
    Settings &operator=(const Settings &other);
    ~Settings();

    static Settings fromFileAndPrefix(const QString &path, const QString &prefix,
                                      ParseMode parseMode);

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariantList values(const QString &key, const QVariantList &defaults = QVariantList()) const;
    bool containsValue(const QString &key) const;

    QString applicationName() const;
    QString version() const;
    QString title() const;
    QString publisher() const;
    QString url() const;
    QString targetDir() const;
    QString adminTargetDir() const;
    QString startMenuDir() const;
    QString maintenanceToolName() const;
    QString maintenanceToolIniFile() const;
    QString maintenanceToolAlias() const;
    QString removeTargetDir() const;
    QString runProgram() const;
    QString runProgramDescription() const;
    QString configurationFileName() const;
    QString controlScript() const;
    QString titleColor() const;
    QString wizardStyle() const;

    bool allowNonAsciiCharacters() const;
    bool allowUnstableComponents() const;
    bool disableCommandLineInterface() const;
    bool wizardShowPageList() const;
    bool persistentLocalCache() const;
    bool installActionColumnVisible() const;
    bool allowSpaceInPath() const;
    bool allowRepositoriesForOfflineInstaller() const;
    bool disableAuthorizationFallback() const;
    bool saveDefaultRepositories() const;
    bool supportsModify() const;
    bool repositorySettingsPageVisible() const;
    bool dependsOnLocalInstallerBinary() const;
    bool createLocalRepository() const;

    int wizardDefaultWidth() const;
    int wizardDefaultHeight() const;
    int wizardMinimumWidth() const;
    int wizardMinimumHeight() const;

    QString logo() const;
    QString watermark() const;
    QString banner() const;
    QString background() const;
    QString pageListPixmap() const;
    QString styleSheet() const;
    QString aliasDefinitionsFile() const;
    QString installerWindowIcon() const;
    QString installerApplicationIcon() const;
    static QString systemIconSuffix();

    QStringList translations() const;
    void setTranslations(const QStringList &translations);

    QStringList runProgramArguments() const;
    void setRunProgramArguments(const QStringList &arguments);

    QVariantMap productImages() const;
    void setProductImages(const QVariantMap &images);

    QString repositoryCategoryDisplayName() const;
    void setRepositoryCategoryDisplayName(const QString &displayName);

    void setRepositorySettingsPageVisible(bool visible);
    void setPersistentLocalCache(bool persistent);
    void setAllowUnstableComponents(bool allow);
    void setSaveDefaultRepositories(bool save);

    QString localCacheDir() const;
    void setLocalCacheDir(const QString &dir);
    QString localCachePath() const;
    void setLocalCachePath(const QString &path);

    ProxyType proxyType() const;
    void setProxyType(ProxyType type);
    QNetworkProxy httpProxy() const;
    void setHttpProxy(const QNetworkProxy &proxy);
    QNetworkProxy ftpProxy() const;
    void setFtpProxy(const QNetworkProxy &proxy);

    // Repository sets
    QSet<Repository> defaultRepositories() const;
    void setDefaultRepositories(const QSet<Repository> &repositories);
    void addDefaultRepositories(const QSet<Repository> &repositories);

    QSet<Repository> userRepositories() const;
    void setUserRepositories(const QSet<Repository> &repositories);
    void addUserRepositories(const QSet<Repository> &repositories);

    QSet<Repository> temporaryRepositories() const;
    void setTemporaryRepositories(const QSet<Repository> &repositories, bool replace);
    void addTemporaryRepositories(const QSet<Repository> &repositories, bool replace);
    bool hasReplacementRepos() const;

    QSet<Repository> repositories() const;

    QSet<RepositoryCategory> repositoryCategories() const;
    QMap<QString, RepositoryCategory> organizedRepositoryCategories() const;
    void setRepositoryCategories(const QSet<RepositoryCategory> &categories);
    void addRepositoryCategories(const QSet<RepositoryCategory> &categories);

    // Repository actions: "add", "remove" and "replace" mapped to
    // (repository, replacement) pairs.
    UpdateResult updateDefaultRepositories(
        const QMultiHash<QString, QPair<Repository, Repository>> &updates);
    UpdateResult updateUserRepositories(
        const QMultiHash<QString, QPair<Repository, Repository>> &updates);
    UpdateResult updateRepositoryCategories(
        const QMultiHash<QString, QPair<Repository, Repository>> &updates);

private:
    class Private;
    QSharedDataPointer<Private> d;
};

} // namespace Tavlo

#endif // TAVLO_SETTINGS_H
