/*
 * Declares the settings interface that an application works with as Qt properties, getters,
 * setters and change signals, and stores nothing itself. The accessors are pure virtual, so the
 * implementing class decides where a value lives, which values it refuses and when a signal is
 * emitted. A getter need not return what its setter was just given, because a remote value hides
 * the local one. Receivers should therefore use the value the signal carries and not the one they
 * passed in.
 */
#ifndef TAVLO_QOVALOCONFIGURATION_H
#define TAVLO_QOVALOCONFIGURATION_H

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the tracker is configured with. Every item has a local value
// (defaults, the configuration file, the setters) and may have a remote one
// pushed by the collector, which wins while it is there. Each setter call
// announces the item's effective value, changed or not.
class QOvaloConfiguration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid FINAL)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY serverChanged FINAL)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged FINAL)
    Q_PROPERTY(QString deviceModel READ deviceModel WRITE setDeviceModel NOTIFY deviceModelChanged FINAL)
    Q_PROPERTY(QString deviceVariant READ deviceVariant WRITE setDeviceVariant
                   NOTIFY deviceVariantChanged FINAL)
    Q_PROPERTY(QString deviceScreenType READ deviceScreenType WRITE setDeviceScreenType
                   NOTIFY deviceScreenTypeChanged FINAL)
    Q_PROPERTY(QString appBuild READ appBuild WRITE setAppBuild NOTIFY appBuildChanged FINAL)
    Q_PROPERTY(QString platform READ platform WRITE setPlatform NOTIFY platformChanged FINAL)
    Q_PROPERTY(QString storageType READ storageType WRITE setStorageType NOTIFY storageTypeChanged FINAL)
    Q_PROPERTY(QString storagePath READ storagePath WRITE setStoragePath NOTIFY storagePathChanged FINAL)
    Q_PROPERTY(int storageSize READ storageSize WRITE setStorageSize NOTIFY storageSizeChanged FINAL)
    Q_PROPERTY(int syncInterval READ syncInterval WRITE setSyncInterval NOTIFY syncIntervalChanged FINAL)
    Q_PROPERTY(int batchSize READ batchSize WRITE setBatchSize NOTIFY batchSizeChanged FINAL)
    Q_PROPERTY(QStringList categories READ categories WRITE setCategories NOTIFY categoriesChanged FINAL)
    Q_PROPERTY(QStringList event READ events WRITE setEvents NOTIFY eventsChanged FINAL)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged FINAL)
    Q_PROPERTY(int remoteConfigInterval READ remoteConfigInterval WRITE setRemoteConfigInterval
                   NOTIFY remoteConfigIntervalChanged FINAL)
    Q_PROPERTY(bool remoteConfig READ remoteConfig WRITE setRemoteConfig NOTIFY remoteConfigChanged FINAL)

public:
    explicit QOvaloConfiguration(QObject *parent = nullptr);

    // Whether the tracker has what it needs to start.
    virtual bool isValid() = 0;

    // The collector's host, without a scheme.
    virtual QString server() const = 0;
    virtual void setServer(const QString &server) = 0;
    virtual QString token() const = 0;
    virtual void setToken(const QString &token) = 0;
    virtual QString deviceModel() const = 0;
    virtual void setDeviceModel(const QString &deviceModel) = 0;
    virtual QString deviceVariant() const = 0;
    virtual void setDeviceVariant(const QString &deviceVariant) = 0;
    // "TOUCH" or "NON_TOUCH".
    virtual QString deviceScreenType() const = 0;
    // The comparison is exact: "touch" is refused with a warning and the earlier value stays.
    virtual void setDeviceScreenType(const QString &deviceScreenType) = 0;
    virtual QString appBuild() const = 0;
    virtual void setAppBuild(const QString &appBuild) = 0;
    virtual QString platform() const = 0;
    // Accepts web, mob, pc, srv, app, tv, cnsl or iot; the default is app.
    virtual void setPlatform(const QString &platform) = 0;
    virtual QString storageType() const = 0;
    // The default is "SQLITE". With an empty type isValid() asks for a server even when nothing is
    // uploaded.
    virtual void setStorageType(const QString &storageType) = 0;
    virtual QString storagePath() const = 0;
    // Takes effect from the local side only, as a path in a remote configuration is dropped.
    virtual void setStoragePath(const QString &storagePath) = 0;
    virtual int storageSize() const = 0;
    virtual void setStorageSize(int storageSize) = 0;
    // Seconds between uploads; 0 or less uploads nothing.
    virtual int syncInterval() const = 0;
    // There is no built-in default, so the interval reads 0 until the configuration file, a remote
    // configuration or this setter gives one.
    virtual void setSyncInterval(int syncInterval) = 0;
    virtual int batchSize() const = 0;
    // The default is 100, set before the configuration file is read.
    virtual void setBatchSize(int batchSize) = 0;
    virtual QStringList categories() = 0;
    virtual void setCategories(const QStringList &categories) = 0;
    virtual QStringList events() = 0;
    virtual void setEvents(const QStringList &events) = 0;
    // An empty id stands for the one all programs of the user share.
    virtual QString userId() = 0;
    // The shared id is looked up during this call, so userId() afterwards returns that id and not
    // the empty text.
    virtual void setUserId(const QString &userId) = 0;
    virtual bool remoteConfig() const = 0;
    // Reads false until something sets it.
    virtual void setRemoteConfig(bool enabled) = 0;
    // Seconds between remote configuration checks.
    virtual int remoteConfigInterval() const = 0;
    virtual void setRemoteConfigInterval(int syncInterval) = 0;

Q_SIGNALS:
    // The argument is the value in effect: with a remote server "a" in place, setServer("b") emits
    // serverChanged("a").
    void serverChanged(QString server);
    void tokenChanged(QString token);
    void deviceModelChanged(QString deviceModel);
    void deviceVariantChanged(QString deviceVariant);
    void deviceScreenTypeChanged(QString deviceScreenType);
    void appBuildChanged(QString appBuild);
    void platformChanged(QString platform);
    void storageTypeChanged(QString storageType);
    void storagePathChanged(QString storagePath);
    void storageSizeChanged(int storageSize);
    void syncIntervalChanged(int syncInterval);
    void batchSizeChanged(int batchSize);
    void categoriesChanged(QStringList categories);
    void eventsChanged(QStringList events);
    void userIdChanged(QString userId);
    void remoteConfigChanged(bool enabled);
    void remoteConfigIntervalChanged(int syncInterval);
};

#endif // TAVLO_QOVALOCONFIGURATION_H
