#ifndef TAVLO_QOVALOCONFIGURATION_P_H
#define TAVLO_QOVALOCONFIGURATION_P_H

#include "qovaloconfiguration.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QVariant>

// The one implementation of the tracker's configuration. The GUI thread sets
// items while the reporter's thread reads them and applies remote
// configurations, so both value maps sit behind one mutex; it is never held
// while a signal is emitted, so receivers may read the configuration.
class QOvaloConfigurationPrivate : public QOvaloConfiguration
{
    Q_OBJECT

public:
    enum class ConfigItem {
        Server,
        Token,
        DeviceModel,
        DeviceVariant,
        DeviceScreenType,
        AppBuild,
        Platform,
        StorageType,
        StoragePath,
        StorageSize,
        SyncInterval,
        BatchSize,
        Categories,
        Events,
        UserId,
        RemoteConfig,
        RemoteConfigInterval
    };
    using ConfigMap = QMap<ConfigItem, QVariant>;

    // Sets the defaults, then reads the configuration file and, when the
    // application version has not changed, the stored remote configuration.
    explicit QOvaloConfigurationPrivate(QObject *parent = nullptr);

    bool isValid() override;

    QString server() const override;
    void setServer(const QString &server) override;
    QString token() const override;
    void setToken(const QString &token) override;
    QString deviceModel() const override;
    void setDeviceModel(const QString &deviceModel) override;
    QString deviceVariant() const override;
    void setDeviceVariant(const QString &deviceVariant) override;
    QString deviceScreenType() const override;
    void setDeviceScreenType(const QString &deviceScreenType) override;
    QString appBuild() const override;
    void setAppBuild(const QString &appBuild) override;
    QString platform() const override;
    void setPlatform(const QString &platform) override;
    QString storageType() const override;
    void setStorageType(const QString &storageType) override;
    QString storagePath() const override;
    void setStoragePath(const QString &storagePath) override;
    int storageSize() const override;
    void setStorageSize(int storageSize) override;
    int syncInterval() const override;
    void setSyncInterval(int syncInterval) override;
    int batchSize() const override;
    void setBatchSize(int batchSize) override;
    QStringList categories() override;
    void setCategories(const QStringList &categories) override;
    QStringList events() override;
    void setEvents(const QStringList &events) override;
    QString userId() override;
    void setUserId(const QString &userId) override;
    bool remoteConfig() const override;
    void setRemoteConfig(bool enabled) override;
    int remoteConfigInterval() const override;
    void setRemoteConfigInterval(int syncInterval) override;

    // The setters above write the local layer; these write the given map,
    // which is one of the two layers.
    void setServer(const QString &server, ConfigMap &map);
    void setToken(const QString &token, ConfigMap &map);
    void setDeviceModel(const QString &deviceModel, ConfigMap &map);
    void setDeviceVariant(const QString &deviceVariant, ConfigMap &map);
    void setDeviceScreenType(const QString &deviceScreenType, ConfigMap &map);
    void setAppBuild(const QString &appBuild, ConfigMap &map);
    void setPlatform(const QString &platform, ConfigMap &map);
    void setStorageType(const QString &storageType, ConfigMap &map);
    void setStoragePath(const QString &storagePath, ConfigMap &map);
    void setStorageSize(int storageSize, ConfigMap &map);
    void setSyncInterval(int syncInterval, ConfigMap &map);
    void setBatchSize(int batchSize, ConfigMap &map);
    void setCategories(const QStringList &categories, ConfigMap &map);
    void setEvents(const QStringList &events, ConfigMap &map);
    void setUserId(const QString &userId, ConfigMap &map);
    void setRemoteConfig(bool enabled, ConfigMap &map);
    void setRemoteConfigInterval(int syncInterval, ConfigMap &map);

    // Finds and reads the configuration file, then the stored remote body.
    bool loadConfig();
    // Applies one JSON configuration to one of the two layers.
    bool parseConfig(const QByteArray &data, ConfigMap &map);
    // Replaces the remote layer with a body fetched from the collector; an
    // empty body withdraws it. False when nothing changed.
    bool applyConfig(const QByteArray &data);

    // Whether the previous run ended through the application's quit.
    bool lastShutdown() const;
    QDateTime lastSync() const;
    void setLastSync(const QDateTime &time);

private:
    using Entries = QList<QPair<ConfigItem, QVariant>>;

    // The value to store for an item, or an invalid QVariant for a rejected
    // one (logged).
    QVariant checked(ConfigItem item, const QVariant &value) const;
    void set(ConfigItem item, const QVariant &value, ConfigMap &map);
    QVariant value(ConfigItem item) const;
    void emitChanged(ConfigItem item);
    // The accepted items of a JSON configuration, in the order they are read.
    bool readConfig(const QByteArray &data, Entries *entries) const;
    static void dropStoragePath(Entries *entries);
    bool storeRemoteConfig(const QByteArray &data) const;
    void markShutdown() const;

    mutable QMutex m_mutex;
    ConfigMap m_localValues;
    ConfigMap m_remoteValues;
    QString m_stateFilePath;
    QByteArray m_remoteConfigHash;
    QString m_remoteConfigPath;
    bool m_lastShutdown = true;
};

#endif // TAVLO_QOVALOCONFIGURATION_P_H
