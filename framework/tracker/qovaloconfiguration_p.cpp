/*
 * Keeps the tracker's settings in two maps, remote values over local ones, and carries them across
 * runs on disk. Construction reads the state file, sets defaults, then loads the configuration
 * file and the stored remote body; later changes come through the setters and applyConfig().
 * Values pass checked() before they enter a map. Signals go out after the mutex is released,
 * because their arguments are read through value(), which takes the same mutex. An ini state file
 * holds the remote checksum, the application version, the shutdown mark and the last sync time.
 */
#include "qovaloconfiguration_p.h"

#include <algorithm>

#include "qovalologging.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLockFile>
#include <QtCore/QMutexLocker>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <limits>

namespace {

using ConfigItem = QOvaloConfigurationPrivate::ConfigItem;

// The names checked() accepts for the platform; the match is exact, so "Web" is refused.
const QSet<QString> TRACKER_PLATFORMS = {
    QStringLiteral("web"), QStringLiteral("mob"), QStringLiteral("pc"), QStringLiteral("srv"),
    QStringLiteral("app"), QStringLiteral("tv"), QStringLiteral("cnsl"), QStringLiteral("iot")
};
const QString DEFAULT_CONF_FILE = QStringLiteral("qtovalo.conf");
const QString SETTINGS_USER_ID = QStringLiteral("userId");

// Keys of the state file. The application version is written only together with a stored remote
// body, so it tells which version stored that body, not which version ran last.
const QString REMOTE_CONFIG_HASH = QStringLiteral("remoteConfigHash");
const QString APPLICATION_VERSION = QStringLiteral("applicationVersion");
const QString LAST_SHUTDOWN = QStringLiteral("lastShutdown");
const QString LAST_SYNC_TIME = QStringLiteral("lastSyncTime");

// The id every program of the user reports. The lock keeps two programs that
// start together from each storing an id of their own.
QString sharedUserId()
{
    // The names are fixed and not those of the running program, which is what makes all programs
    // of the user open the same store.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("BrenvoProject"), QStringLiteral("OvaloTrackerGlobal"));
    QVariant id = settings.value(SETTINGS_USER_ID);
    // An id that is already stored is returned without touching the lock, so the wait below
    // concerns only starts that find none.
    if (!id.isNull())
        return id.toString();

    // The folder may not exist before the first settings are written, and a lock file cannot be
    // created in a missing folder.
    const QString folder = QFileInfo(settings.fileName()).absolutePath();
    QDir().mkpath(folder);
    QLockFile lock(folder + QStringLiteral("/OvaloTrackerGlobal.userId.lock"));
    // Waits at most 10000 ms, so a program that holds the lock delays this one but cannot stop it
    // for good.
    lock.tryLock(10000);
    // Rereads the store: another program may have saved its id while this one waited, and that id
    // must win over a new one.
    settings.sync();
    id = settings.value(SETTINGS_USER_ID);
    if (!id.isNull())
        return id.toString();

    qCDebug(lcQOvaloConfig) << "Generating new user id.";
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings.setValue(SETTINGS_USER_ID, created);
    // Writes the id out while the lock is still held. The lock is released before the settings
    // object is destroyed, so without this call the next holder could find no id and create a
    // second one.
    settings.sync();
    return created;
}

// Seconds of an interval object; a month counts 30 days. Clamped, so that a
// huge interval stays huge instead of wrapping round to a negative one.
int intervalToSec(const QJsonObject &interval)
{
    // Summed in 64 bits, as the products can exceed an int. One hour and 30 minutes give 3600 +
    // 1800 = 5400; 1000 months give 2592000000, which is cut to 2147483647 below. A unit that is
    // missing or not a whole number counts as 0.
    const qint64 seconds = qint64(interval.value(QLatin1String("seconds")).toInt(0))
        + 60 * qint64(interval.value(QLatin1String("minutes")).toInt(0))
        + 3600 * qint64(interval.value(QLatin1String("hours")).toInt(0))
        + 86400 * qint64(interval.value(QLatin1String("days")).toInt(0))
        + 2592000 * qint64(interval.value(QLatin1String("months")).toInt(0));
    return int(qBound(qint64(std::numeric_limits<int>::min()), seconds,
                      qint64(std::numeric_limits<int>::max())));
}

// A JSON null counts as not given, so "token": null leaves the token alone while "token": "" sets
// an empty one.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// A value that is not an array gives an empty list, and an element that is not a string becomes an
// empty text.
QStringList toStringList(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array)
        list.append(element.toString());
    return list;
}

} // namespace

// The two paths must be set before loadConfig(), which opens both files through them. Nobody can
// be connected to the new object yet, so the signals of the defaults and of the loaded values
// reach no receiver.
QOvaloConfigurationPrivate::QOvaloConfigurationPrivate(QObject *parent)
    : QOvaloConfiguration(parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        qCWarning(lcQOvaloConfig) << "Cannot create settings directory" << folder;
    m_remoteConfigPath = folder + QStringLiteral("/qtovalo_remote_config.conf");
    m_stateFilePath = folder + QStringLiteral("/qtovalo.ini");

    {
        // The block ends the life of the settings object, which writes the new mark to disk before
        // the rest of the start goes on.
        QSettings state(m_stateFilePath, QSettings::IniFormat);
        m_remoteConfigHash = state.value(REMOTE_CONFIG_HASH).toByteArray();
        // Read before it is overwritten. The fallback of true makes a first run, with no state
        // file, count as following a regular quit.
        m_lastShutdown = state.value(LAST_SHUTDOWN, true).toBool();
        // Stays false on disk until markShutdown() runs, so a run that crashes or is killed leaves
        // false for the next start to read.
        state.setValue(LAST_SHUTDOWN, false);
    }
    // The application object has to exist before the configuration is created, or the quit is not
    // recorded.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &QOvaloConfigurationPrivate::markShutdown);
    }

    // Defaults go in before the file is read, so that the file can replace them. The empty user id
    // is resolved at once, which may create and store the shared id even when the file then names
    // another one.
    setStorageType(QStringLiteral("SQLITE"), m_localValues);
    setBatchSize(100, m_localValues);
    setUserId(QString(), m_localValues);
    setPlatform(QStringLiteral("app"), m_localValues);

    loadConfig();
}

// Judges the values in effect, remote ones included. With interval 0 and storage "SQLITE" a token
// is enough; with interval 60, or with an empty storage type, a server is needed too.
bool QOvaloConfigurationPrivate::isValid()
{
    // Without uploads events are only cached, which needs no collector.
    if (syncInterval() > 0 || storageType().isEmpty()) {
        if (server().isEmpty()) {
            qCWarning(lcQOvaloConfig) << "Missing server address";
            return false;
        }
    }
    if (token().isEmpty()) {
        qCWarning(lcQOvaloConfig) << "missing token";
        return false;
    }
    return true;
}

// Each item's getter, its setter of the local layer and its setter of a given
// layer; all of them go through value() and set(). Const is empty for the
// getters the interface declares without it.
#define OVALO_CONFIG_ITEM(Getter, Setter, Type, ArgumentType, Item, Conversion, Const) \
    Type QOvaloConfigurationPrivate::Getter() Const \
    { \
        return value(ConfigItem::Item).Conversion(); \
    } \
    void QOvaloConfigurationPrivate::Setter(ArgumentType v) { Setter(v, m_localValues); } \
    void QOvaloConfigurationPrivate::Setter(ArgumentType v, ConfigMap &map) \
    { \
        set(ConfigItem::Item, v, map); \
    }

// Each line yields three methods, here server(), setServer(v) and setServer(v, map). An item in
// neither layer reads as an empty text, 0, false or an empty list. A new item needs a line here,
// an enum value and a case in emitChanged(), and also an entry in readConfig() if JSON is to set
// it.
OVALO_CONFIG_ITEM(server, setServer, QString, const QString &, Server, toString, const)
OVALO_CONFIG_ITEM(token, setToken, QString, const QString &, Token, toString, const)
OVALO_CONFIG_ITEM(deviceModel, setDeviceModel, QString, const QString &, DeviceModel, toString, const)
OVALO_CONFIG_ITEM(deviceVariant, setDeviceVariant, QString, const QString &, DeviceVariant, toString, const)
OVALO_CONFIG_ITEM(deviceScreenType, setDeviceScreenType, QString, const QString &, DeviceScreenType, toString, const)
OVALO_CONFIG_ITEM(appBuild, setAppBuild, QString, const QString &, AppBuild, toString, const)
OVALO_CONFIG_ITEM(platform, setPlatform, QString, const QString &, Platform, toString, const)
OVALO_CONFIG_ITEM(storageType, setStorageType, QString, const QString &, StorageType, toString, const)
OVALO_CONFIG_ITEM(storagePath, setStoragePath, QString, const QString &, StoragePath, toString, const)
OVALO_CONFIG_ITEM(storageSize, setStorageSize, int, int, StorageSize, toInt, const)
OVALO_CONFIG_ITEM(syncInterval, setSyncInterval, int, int, SyncInterval, toInt, const)
OVALO_CONFIG_ITEM(batchSize, setBatchSize, int, int, BatchSize, toInt, const)
OVALO_CONFIG_ITEM(categories, setCategories, QStringList, const QStringList &, Categories, toStringList, )
OVALO_CONFIG_ITEM(events, setEvents, QStringList, const QStringList &, Events, toStringList, )
OVALO_CONFIG_ITEM(userId, setUserId, QString, const QString &, UserId, toString, )
OVALO_CONFIG_ITEM(remoteConfig, setRemoteConfig, bool, bool, RemoteConfig, toBool, const)
OVALO_CONFIG_ITEM(remoteConfigInterval, setRemoteConfigInterval, int, int, RemoteConfigInterval, toInt, const)

#undef OVALO_CONFIG_ITEM

QVariant QOvaloConfigurationPrivate::checked(ConfigItem item, const QVariant &value) const
{
    // An invalid QVariant means refused, so callers test isValid(); an empty text is still a valid
    // variant and passes unless its case turns it down. Items without a case are returned as
    // given.
    switch (item) {
    case ConfigItem::Server:
        // The collector's host is given without a scheme.
        if (value.toString().startsWith(QLatin1String("http"))) {
            qCWarning(lcQOvaloConfig) << "Invalid server address" << value.toString();
            return QVariant();
        }
        break;
    case ConfigItem::DeviceScreenType: {
        const QString type = value.toString();
        if (type != QLatin1String("TOUCH") && type != QLatin1String("NON_TOUCH")) {
            qCWarning(lcQOvaloConfig)
                << "Invalid screen type is specified, possible values are: TOUCH, NON_TOUCH";
            return QVariant();
        }
        break;
    }
    case ConfigItem::Platform:
        if (!TRACKER_PLATFORMS.contains(value.toString())) {
            qCWarning(lcQOvaloConfig)
                << "Invalid platform is specified, possible values are:" << TRACKER_PLATFORMS;
            return QVariant();
        }
        break;
    case ConfigItem::UserId:
        // Resolved once, when the item is set: the map then holds the shared id itself, and
        // reading the user id does not go to the settings store.
        if (value.toString().isEmpty())
            return sharedUserId();
        break;
    default:
        break;
    }
    return value;
}

// A refused value leaves the map as it was and emits nothing.
void QOvaloConfigurationPrivate::set(ConfigItem item, const QVariant &value, ConfigMap &map)
{
    // Done before the mutex is taken, because resolving an empty user id can wait for another
    // program and would hold up every reader meanwhile.
    const QVariant accepted = checked(item, value);
    if (!accepted.isValid())
        return;
    {
        QMutexLocker locker(&m_mutex);
        map.insert(item, accepted);
    }
    // Must stay outside the locked block: emitChanged() calls a getter, which locks m_mutex again,
    // and a QMutex is not recursive by default.
    emitChanged(item);
}

// Being present decides, not the content: a remote batch size of 0 hides a local 100, and the
// result is 0. The value is copied while the mutex is held, so a concurrent change cannot pull it
// away.
QVariant QOvaloConfigurationPrivate::value(ConfigItem item) const
{
    QMutexLocker locker(&m_mutex);
    const auto remote = m_remoteValues.constFind(item);
    if (remote != m_remoteValues.constEnd())
        return *remote;
    return m_localValues.value(item);
}

// Sends what the getter returns now, not what was just stored, so a local change beneath a remote
// value announces the remote one. The switch has no default case, which lets a compiler warn about
// an item that was forgotten.
void QOvaloConfigurationPrivate::emitChanged(ConfigItem item)
{
    switch (item) {
    case ConfigItem::Server: emit serverChanged(server()); break;
    case ConfigItem::Token: emit tokenChanged(token()); break;
    case ConfigItem::DeviceModel: emit deviceModelChanged(deviceModel()); break;
    case ConfigItem::DeviceVariant: emit deviceVariantChanged(deviceVariant()); break;
    case ConfigItem::DeviceScreenType: emit deviceScreenTypeChanged(deviceScreenType()); break;
    case ConfigItem::AppBuild: emit appBuildChanged(appBuild()); break;
    case ConfigItem::Platform: emit platformChanged(platform()); break;
    case ConfigItem::StorageType: emit storageTypeChanged(storageType()); break;
    case ConfigItem::StoragePath: emit storagePathChanged(storagePath()); break;
    case ConfigItem::StorageSize: emit storageSizeChanged(storageSize()); break;
    case ConfigItem::SyncInterval: emit syncIntervalChanged(syncInterval()); break;
    case ConfigItem::BatchSize: emit batchSizeChanged(batchSize()); break;
    case ConfigItem::Categories: emit categoriesChanged(categories()); break;
    case ConfigItem::Events: emit eventsChanged(events()); break;
    case ConfigItem::UserId: emit userIdChanged(userId()); break;
    case ConfigItem::RemoteConfig: emit remoteConfigChanged(remoteConfig()); break;
    case ConfigItem::RemoteConfigInterval:
        emit remoteConfigIntervalChanged(remoteConfigInterval());
        break;
    }
}

// The local file comes first: if it is missing, unreadable or malformed, the result is false and
// the stored remote body is not read either. The constructor ignores the result, so the tracker
// then goes on with the defaults.
bool QOvaloConfigurationPrivate::loadConfig()
{
    // A path from the environment is taken as it is; when it cannot be opened, the places below
    // are not searched.
    QString path = qEnvironmentVariable("QT_OVALO_CONFIG");
    if (path.isEmpty()) {
        // The first file found wins and files are not merged. The order is the built-in resource,
        // the program's folder, the working directory, the user and system configuration folders,
        // then Qt's data folder.
        QStringList candidates = { QStringLiteral(":/") + DEFAULT_CONF_FILE };
        // The program's folder is known only through an application object, so without one this
        // place is left out.
        if (QCoreApplication::instance())
            candidates.append(QCoreApplication::applicationDirPath() + QLatin1Char('/') + DEFAULT_CONF_FILE);
        candidates.append(DEFAULT_CONF_FILE);
        for (const QString &candidate : qAsConst(candidates)) {
            if (QFile::exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                          QStringLiteral("BrenvoProject/") + DEFAULT_CONF_FILE);
        }
        if (path.isEmpty()) {
            // Set without looking whether the file is there; the test below covers this last
            // place.
            path = QDir(QLibraryInfo::path(QLibraryInfo::DataPath))
                       .absoluteFilePath(QStringLiteral("qtovalo/") + DEFAULT_CONF_FILE);
        }
        if (!QFile::exists(path)) {
            qCWarning(lcQOvaloConfig) << "Could not find configuration file:" << DEFAULT_CONF_FILE;
            return false;
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQOvaloConfig) << "Could no open configuration file" << path;
        return false;
    }
    qCInfo(lcQOvaloConfig) << "Using configurations from:" << path;
    if (!parseConfig(file.readAll(), m_localValues))
        return false;

    // A body stored by an earlier version may not suit this one; the
    // collector sends it again when it does.
    const QSettings state(m_stateFilePath, QSettings::IniFormat);
    // On a mismatch the local values alone are used, and that still counts as a successful load.
    if (state.value(APPLICATION_VERSION).toString() != QCoreApplication::applicationVersion()) {
        qCDebug(lcQOvaloConfig) << "Skip remote configuration from previous application version";
        return true;
    }
    QFile remote(m_remoteConfigPath);
    // Having no stored body is the usual state when the collector sent none, so it is not a
    // failure.
    if (!remote.open(QIODevice::ReadOnly))
        return true;
    qCInfo(lcQOvaloConfig) << "Using remote configurations from:" << remote.fileName();
    const QByteArray contents = remote.readAll();
    remote.close();
    // Goes through parseConfig() and not applyConfig(), which would find the checksum read at the
    // start equal to that of this body and apply nothing.
    return parseConfig(contents, m_remoteValues);
}

// A collector does not choose where the tracker writes on the user's disk.
void QOvaloConfigurationPrivate::dropStoragePath(Entries *entries)
{
    const auto named = [](const QPair<ConfigItem, QVariant> &entry) {
        return entry.first == ConfigItem::StoragePath;
    };
    if (std::any_of(entries->cbegin(), entries->cend(), named)) {
        qCWarning(lcQOvaloConfig) << "Ignoring the storage path of the remote configuration";
        // remove_if moves the kept entries forward in their order and erase cuts off the rest:
        // server, storage path, token becomes server, token.
        entries->erase(std::remove_if(entries->begin(), entries->end(), named), entries->end());
    }
}

// Only collects and touches neither layer, so the caller can enter all items under one lock. Empty
// data succeeds with no entries; data that is not a JSON object fails before anything is
// collected.
bool QOvaloConfigurationPrivate::readConfig(const QByteArray &data, Entries *entries) const
{
    if (data.isEmpty()) {
        qCDebug(lcQOvaloConfig) << "Empty configuration data";
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcQOvaloConfig) << "Invalid JSON configuration:" << error.errorString();
        return false;
    }
    const QJsonObject config = document.object();
    // A refused value is left out on its own, so an unknown platform does not keep the token
    // beside it from being used.
    const auto add = [this, entries](ConfigItem item, const QVariant &value) {
        const QVariant accepted = checked(item, value);
        if (accepted.isValid())
            entries->append(qMakePair(item, accepted));
    };

    // JSON keys of the plain text items. A value that is not a string is read as an empty text and
    // then checked: "platform": 5 is refused, while "token": 5 gives an empty token.
    static const QPair<const char *, ConfigItem> texts[] = {
        { "server", ConfigItem::Server },
        { "token", ConfigItem::Token },
        { "device_screen_type", ConfigItem::DeviceScreenType },
        { "platform", ConfigItem::Platform },
        { "device_model", ConfigItem::DeviceModel },
        { "device_variant", ConfigItem::DeviceVariant },
        { "app_build", ConfigItem::AppBuild },
        { "storage", ConfigItem::StorageType },
        { "storage_path", ConfigItem::StoragePath },
    };
    for (const auto &text : texts) {
        const QJsonValue value = config.value(QLatin1String(text.first));
        if (present(value))
            add(text.second, value.toString());
    }
    const QJsonValue storageSize = config.value(QLatin1String("storage_size"));
    if (present(storageSize))
        add(ConfigItem::StorageSize, storageSize.toInt());

    const QJsonObject sync = config.value(QLatin1String("sync")).toObject();
    if (!sync.isEmpty()) {
        const QJsonValue batchSize = sync.value(QLatin1String("max_batch_size"));
        if (present(batchSize))
            add(ConfigItem::BatchSize, batchSize.toInt(0));
        // {"minutes": 5} gives 300. An interval that is missing or empty leaves the item out,
        // whereas {"minutes": 0} sets it to 0 and so turns uploads off.
        const QJsonObject interval = sync.value(QLatin1String("interval")).toObject();
        if (!interval.isEmpty())
            add(ConfigItem::SyncInterval, intervalToSec(interval));
    }
    // Concerns the checks for a remote configuration, while "sync" above concerns the upload of
    // events. An "enabled" that is given but is not a boolean counts as true.
    const QJsonObject syncConfig = config.value(QLatin1String("sync_config")).toObject();
    if (!syncConfig.isEmpty()) {
        const QJsonValue enabled = syncConfig.value(QLatin1String("enabled"));
        if (present(enabled))
            add(ConfigItem::RemoteConfig, enabled.toBool(true));
        const QJsonObject interval = syncConfig.value(QLatin1String("interval")).toObject();
        if (!interval.isEmpty())
            add(ConfigItem::RemoteConfigInterval, intervalToSec(interval));
    }
    // An empty array is still a given value: a remote "categories": [] hides a local list and does
    // not fall back to it. The same holds for the events below.
    const QJsonValue categories = config.value(QLatin1String("categories"));
    if (present(categories))
        add(ConfigItem::Categories, toStringList(categories));
    const QJsonValue events = config.value(QLatin1String("events"));
    if (present(events))
        add(ConfigItem::Events, toStringList(events));
    // An empty text becomes the shared id in add(), in the remote layer as well as in the local
    // one.
    const QJsonValue userId = config.value(QLatin1String("userId"));
    if (present(userId))
        add(ConfigItem::UserId, userId.toString());
    return true;
}

// Merges: items the data does not name keep their value in the map, unlike in applyConfig(), which
// replaces the whole layer. Malformed data changes nothing.
bool QOvaloConfigurationPrivate::parseConfig(const QByteArray &data, ConfigMap &map)
{
    Entries entries;
    if (!readConfig(data, &entries))
        return false;
    // The layer is recognised by its address, so callers must pass the member itself and not a
    // copy of it.
    if (&map == &m_remoteValues)
        dropStoragePath(&entries);
    {
        QMutexLocker locker(&m_mutex);
        for (const auto &entry : qAsConst(entries))
            map.insert(entry.first, entry.second);
    }
    // Emitted once all entries are in, so the receiver of the first signal can already read the
    // other new values.
    for (const auto &entry : qAsConst(entries))
        emitChanged(entry.first);
    return true;
}

// Compares checksums, stores or removes the body on disk, swaps the remote layer and then
// announces the items. The file work is done without the mutex, so readers are not held up by the
// disk.
bool QOvaloConfigurationPrivate::applyConfig(const QByteArray &data)
{
    // With no stored body file an empty body counts as no change, so repeated empty answers end
    // here.
    if (data.isEmpty() && !QFile::exists(m_remoteConfigPath))
        return false;

    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    QList<ConfigItem> oldKeys;
    {
        QMutexLocker locker(&m_mutex);
        // Compared and replaced under one lock, so that of two calls with the same body only one
        // goes on.
        if (digest == m_remoteConfigHash) {
            qCDebug(lcQOvaloConfig) << "No changes to the remote configurations";
            return false;
        }
        m_remoteConfigHash = digest;
        // Remembered before the layer is cleared, to find the items that lose their remote value.
        oldKeys = m_remoteValues.keys();
    }

    Entries entries;
    if (!data.isEmpty()) {
        qCDebug(lcQOvaloConfig) << "New remote configuration with checksum:" << digest.toHex();
        // The checksum is stored only with the body it describes: a body
        // that was never stored must be applied again at a later start.
        if (storeRemoteConfig(data)) {
            QSettings state(m_stateFilePath, QSettings::IniFormat);
            state.setValue(REMOTE_CONFIG_HASH, digest);
            state.setValue(APPLICATION_VERSION, QCoreApplication::applicationVersion());
        }
        if (!readConfig(data, &entries))
            qCWarning(lcQOvaloConfig) << "Could not apply remote configuration";
        // The body on disk still names the path; parseConfig() drops it again when a later start
        // loads that body.
        dropStoragePath(&entries);
    } else {
        qCDebug(lcQOvaloConfig) << "Remote configuration has been removed, restore local config";
        QFile::remove(m_remoteConfigPath);
        QSettings state(m_stateFilePath, QSettings::IniFormat);
        // Left in place, the checksum would be loaded at the next start, and the same body sent
        // again would be taken for unchanged.
        state.remove(REMOTE_CONFIG_HASH);
    }

    // Readers see either the old remote layer or the new one, never a mix.
    {
        QMutexLocker locker(&m_mutex);
        m_remoteValues.clear();
        for (const auto &entry : qAsConst(entries))
            m_remoteValues.insert(entry.first, entry.second);
    }
    // With server and batch size in the old layer and server and token in the new one, server and
    // token are announced here; batch size remains in oldKeys and is announced below with its
    // local value.
    for (const auto &entry : qAsConst(entries)) {
        emitChanged(entry.first);
        oldKeys.removeAll(entry.first);
    }
    // Items the collector no longer names fall back to their local value.
    for (const ConfigItem item : qAsConst(oldKeys))
        emitChanged(item);
    return true;
}

// Written whole or not at all: a partial body behind a stored checksum would
// never be replaced by the same body again.
bool QOvaloConfigurationPrivate::storeRemoteConfig(const QByteArray &data) const
{
    qCDebug(lcQOvaloConfig) << "Storing remote configuration to" << m_remoteConfigPath;
    QSaveFile file(m_remoteConfigPath);
    // QSaveFile writes to a temporary file that replaces the old one only in commit(), so commit()
    // has to come last. When a step fails, a body stored earlier stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcQOvaloConfig) << "Could not store remote configuration:" << file.errorString();
        return false;
    }
    return true;
}

// Tells what was read at construction; markShutdown() changes the file but not this answer.
bool QOvaloConfigurationPrivate::lastShutdown() const
{
    return m_lastShutdown;
}

// Gives an invalid QDateTime while no sync has been recorded.
QDateTime QOvaloConfigurationPrivate::lastSync() const
{
    const QSettings state(m_stateFilePath, QSettings::IniFormat);
    return state.value(LAST_SYNC_TIME).toDateTime();
}

void QOvaloConfigurationPrivate::setLastSync(const QDateTime &time)
{
    // Each call uses a settings object of its own, so threads do not share one, and its
    // destruction writes the time to the file.
    QSettings state(m_stateFilePath, QSettings::IniFormat);
    state.setValue(LAST_SYNC_TIME, time);
}

// Runs when the application is about to quit and replaces the false that the constructor wrote.
void QOvaloConfigurationPrivate::markShutdown() const
{
    QSettings state(m_stateFilePath, QSettings::IniFormat);
    state.setValue(LAST_SHUTDOWN, true);
}
