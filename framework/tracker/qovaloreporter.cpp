/*
 * Builds Snowplow events as JSON, caches them and uploads them to the collector. The track methods
 * wrap their values in schema-tagged contexts and hand them to addEvent(), which writes the
 * finished event to storage or, without storage, posts it at once unless the sync interval is 0.
 * The sync timer drives sync(), which posts one batch through sendToBackend(); a successful reply
 * removes that batch and restarts the timer, until an empty batch ends the round. init() has to
 * run before events are tracked, because building one reads the configuration it sets. A null
 * storage pointer means that caching is off.
 */
#include "qovaloreporter.h"

#include "qovaloconfiguration_p.h"
#include "qovalologging.h"
#include "qsqlitestorage.h"
#include "qsqlitezlibstorage.h"
#include "qsqlitezstdstorage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

#include <algorithm>
#include <climits>

namespace {

// Keys of the Snowplow tracker protocol. The collector finds the fields by these exact strings, so
// they can't be renamed like ordinary identifiers.
const auto SNOWPLOW_EVENT = QLatin1String("e");
const auto SNOWPLOW_UNSTRUCTURED_EVENT = QLatin1String("ue");
const auto SNOWPLOW_TRACKER_NAMESPACE = QLatin1String("tna");
const auto SNOWPLOW_EVENT_TIMESTAMP = QLatin1String("dtm");
const auto SNOWPLOW_EVENT_ID = QLatin1String("eid");
const auto SNOWPLOW_TRACKER_VERSION = QLatin1String("tv");
const auto SNOWPLOW_LANGUAGE = QLatin1String("lang");
const auto SNOWPLOW_APP_ID = QLatin1String("aid");
const auto SNOWPLOW_SESSION_ID = QLatin1String("sid");
const auto SNOWPLOW_USER_ID = QLatin1String("duid");
const auto SNOWPLOW_PLATFORM = QLatin1String("p");
const auto SNOWPLOW_CONTEXT = QLatin1String("co");
const auto SNOWPLOW_DATA = QLatin1String("data");
const auto SNOWPLOW_SCHEMA = QLatin1String("schema");
// The tracker reports the version of the program it is built into.
const auto QT_TRACKER_VERSION = QLatin1String(TAVLO_TRACKER_VERSION);
const auto SNOWPLOW_SCHEMA_PAYLOAD_DATA =
    QLatin1String("iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4");
const auto SNOWPLOW_SCHEMA_CONTEXT =
    QLatin1String("iglu:com.snowplowanalytics.snowplow/contexts/jsonschema/1-0-0");

// The vendor macro has to be a string literal, because it is joined with the literals around it at
// compile time. For "device" and "1-0-1" the result ends in "/device/jsonschema/1-0-1".
QString ownSchema(const char *name, const char *version)
{
    return QStringLiteral("iglu:" TAVLO_TRACKER_SCHEMA_VENDOR "/%1/jsonschema/%2")
        .arg(QLatin1String(name), QLatin1String(version));
}

const QString SNOWPLOW_SCHEMA_DEVICE = ownSchema("device", "1-0-1");
const QString SNOWPLOW_SCHEMA_APPLICATION = ownSchema("application", "1-0-1");
const QString SNOWPLOW_SCHEMA_SCREEN_VIEW = ownSchema("screen_view", "1-0-1");
const QString SNOWPLOW_SCHEMA_EVENT_CLICK = ownSchema("event_click", "1-0-1");
const QString SNOWPLOW_SCHEMA_QEVENT = ownSchema("qevent", "1-0-1");
const QString SNOWPLOW_SCHEMA_CONTEXT_DATA = ownSchema("context_data", "2-0-2");
const QString SNOWPLOW_SCHEMA_CONTEXT_DIMENSION = ownSchema("context_dimension", "1-0-0");

// Counted in UTF-16 units of a QString, not in bytes of the encoded JSON.
constexpr qsizetype MultipartSize = 4096;

// Self-describing form used by Snowplow: the schema URI tells the receiver how to read the data
// next to it.
QJsonObject context(const QString &schema, const QJsonObject &data)
{
    return { { SNOWPLOW_SCHEMA, schema }, { SNOWPLOW_DATA, data } };
}

QJsonObject contextData(const OvaloTracker::ContextData<double> &value)
{
    return context(SNOWPLOW_SCHEMA_CONTEXT_DATA,
                   { { QLatin1String("key"), value.key }, { QLatin1String("val"), value.value } });
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray payload(const QJsonArray &events)
{
    return compact({ { SNOWPLOW_SCHEMA, SNOWPLOW_SCHEMA_PAYLOAD_DATA }, { SNOWPLOW_DATA, events } });
}

// An unset value leaves its key out of the object rather than sending an empty string.
void insertIfSet(QJsonObject &object, const char *key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

// sendToBackend() both writes and reads the reply's property under this name.
const char *const IdsProperty = "ovaloEventIds";

} // namespace

// The application name is copied now, so it has to be set before the reporter is created. The
// network manager and the timers are children of the reporter, so moveToThread() takes them along
// and they work on its thread.
QOvaloReporter::QOvaloReporter()
    : appId(QCoreApplication::applicationName())
    , network(new QNetworkAccessManager(this))
    , syncTimer(new QTimer(this))
    , remoteConfigTimer(new QTimer(this))
{
}

// Defined here, where the storage classes are known: the header only declares QOvaloStorage, and
// unique_ptr needs the complete type to delete it.
QOvaloReporter::~QOvaloReporter() = default;

bool QOvaloReporter::isLocalHost(const QString &server)
{
    // Cuts at the first colon, so "localhost:8443" yields "localhost" and matches, while
    // "localhost.lan" does not.
    return server.section(QLatin1Char(':'), 0, 0) == QLatin1String("localhost");
}

// Call once, after the reporter has moved to its thread; a second call would connect the signals
// again and run their slots twice. The order matters: the session id must exist before the first
// event is built, storage must be set up before armSync(), which gives up without it, and the
// device event comes last, when it can be cached.
void QOvaloReporter::init(QOvaloConfigurationPrivate *config)
{
    configuration = config;
    const QString server = configuration->server();
    collectorUrl = QUrl(QStringLiteral("https://%1/com.snowplowanalytics.snowplow/tp2").arg(server),
                        QUrl::TolerantMode);
    configUrl = QUrl(QStringLiteral("https://%1/config").arg(server), QUrl::TolerantMode);
    // For other hosts no handler is connected, so a certificate error there makes the request fail
    // as usual.
    if (isLocalHost(server)) {
        connect(network, &QNetworkAccessManager::sslErrors, this,
                [](QNetworkReply *reply, const QList<QSslError> &errors) {
            if (!errors.isEmpty() && errors.first().error() == QSslError::SelfSignedCertificate)
                reply->ignoreSslErrors();
        });
    }
    startNewSession();
    qCDebug(lcOvaloEvents) << "Using user identifier:" << configuration->userId();
    // An interval of 0 stops uploads but not recording: events still go to storage if there is
    // one.
    if (configuration->syncInterval() != 0)
        qCInfo(lcOvaloEvents) << "Sending events to:" << server;
    else
        qCInfo(lcOvaloEvents) << "Working in offline mode";

    connect(configuration, &QOvaloConfiguration::storageTypeChanged, this, &QOvaloReporter::setUpStorage);
    connect(configuration, &QOvaloConfiguration::storagePathChanged, this, &QOvaloReporter::setUpStorage);
    connect(configuration, &QOvaloConfiguration::storageSizeChanged, this, &QOvaloReporter::setUpStorage);
    setUpStorage();

    connect(syncTimer, &QTimer::timeout, this, &QOvaloReporter::sync);
    // A timer has to be stopped on its own thread. finished() is emitted from the ending thread,
    // so the stop runs there. The thread is looked up at this moment, which is why the move has to
    // come first.
    if (QThread *thread = this->thread())
        connect(thread, &QThread::finished, syncTimer, &QTimer::stop);
    connect(configuration, &QOvaloConfiguration::syncIntervalChanged, this, &QOvaloReporter::armSync);
    armSync();

    connect(remoteConfigTimer, &QTimer::timeout, this, &QOvaloReporter::fetchRemoteConfig);
    connect(configuration, &QOvaloConfiguration::remoteConfigChanged, this, &QOvaloReporter::armRemoteConfig);
    connect(configuration, &QOvaloConfiguration::remoteConfigIntervalChanged, this,
            &QOvaloReporter::armRemoteConfig);
    armRemoteConfig();

    trackDeviceAndAppInfo();
}

// Runs at start and again when the storage type, path or size changes. It ends with either an open
// cache or a null pointer in storage, which the other methods test before use.
void QOvaloReporter::setUpStorage()
{
    QString directory = configuration->storagePath();
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // SQLite creates a missing database file but not its directory.
    QDir().mkpath(directory);
    const QString file = QStringLiteral("%1/OvaloTracker.db").arg(directory);
    const QString type = configuration->storageType();
    const int size = configuration->storageSize();

    // The caches share one connection name: the old one goes first.
    storage.reset();
    if (type == QLatin1String("SQLITE")) {
        storage = std::make_unique<QSQLiteStorage>(file, size);
    } else if (type == QLatin1String("SQLITE-ZLIB")) {
        storage = std::make_unique<QSQLiteZlibStorage>(file, size);
    } else if (type == QLatin1String("SQLITE-ZSTD")) {
        storage = std::make_unique<QSQLiteZstdStorage>(file, size);
    } else if (type.isEmpty()) {
        qCInfo(QtPrivateLogging::lcOvaloStorage) << "An empty storage type is specified, caching will be disabled.";
        return;
    } else {
        qCWarning(QtPrivateLogging::lcOvaloStorage) << type
            << "is not a valid storage type, caching will be disabled.";
        return;
    }
    qCDebug(QtPrivateLogging::lcOvaloStorage) << "Using" << type << "event storage:" << file;
    if (!storage->open()) {
        qCWarning(QtPrivateLogging::lcOvaloStorage) << "Failed to open storage, caching will be disabled.";
        storage.reset();
    }
}

// The sync interval in milliseconds, computed in 64 bits and then fitted to the int that QTimer
// takes. 60 seconds give 60000; 0 or a negative value gives 1000; 3000000 seconds would be
// 3000000000 and end at INT_MAX.
int QOvaloReporter::retryInterval() const
{
    return int(std::clamp<qint64>(qint64(configuration->syncInterval()) * 1000, 1000, INT_MAX));
}

void QOvaloReporter::armSync()
{
    syncTimer->stop();
    const int syncInterval = configuration->syncInterval();
    if (!storage || syncInterval <= 0)
        return;
    qint64 interval = retryInterval();
    // Single-shot, because sync() and the reply handler start the next round themselves. A slow
    // upload is therefore not overtaken by another tick.
    syncTimer->setSingleShot(true);
    const QDateTime lastSync = configuration->lastSync();
    const QDateTime now = QDateTime::currentDateTime();
    // With no earlier sync the clock starts now, so the first upload comes one full interval
    // later.
    if (lastSync.isNull()) {
        configuration->setLastSync(now);
    } else {
        const qint64 seconds = lastSync.secsTo(now);
        qCDebug(lcOvaloEvents) << "Last sync at" << lastSync << seconds << "seconds ago.";
        // Waits only for the rest of the interval. With 3600 seconds and a sync 600 seconds ago
        // this is 3000000 ms; with one 7200 seconds ago the difference is negative and becomes
        // 1000 ms. A last sync 600 seconds ahead gives 4200000, which is cut to 3600000 below.
        interval = std::max<qint64>((qint64(syncInterval) - seconds) * 1000, 1000);
    }
    // A last sync in the future must not push the sync beyond one interval.
    syncTimer->start(int(std::min<qint64>(interval, retryInterval())));
    qCInfo(lcOvaloEvents) << "Next sync in" << syncTimer->remainingTime() / 1000 << "seconds";
}

// Unlike the sync timer this one repeats, so a failed fetch is tried again at the next tick. When
// enabled with an interval of 0 or less it stays stopped, and sync() does the fetching.
void QOvaloReporter::armRemoteConfig()
{
    remoteConfigTimer->stop();
    const bool enabled = configuration->remoteConfig();
    const int seconds = configuration->remoteConfigInterval();
    if (enabled && seconds > 0) {
        remoteConfigTimer->setSingleShot(false);
        remoteConfigTimer->start(int(std::clamp<qint64>(qint64(seconds) * 1000, 1000, INT_MAX)));
        qCInfo(lcQOvaloConfig) << "Next remote configuration check in"
                               << remoteConfigTimer->remainingTime() / 1000 << "seconds";
    } else if (!enabled) {
        qCInfo(lcQOvaloConfig) << "Remote configuration check is disabled";
    }
}

// Affects events built from now on; those already in the cache keep the session id they were built
// with.
void QOvaloReporter::startNewSession()
{
    sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qCInfo(lcOvaloEvents) << "Using new session id:" << sessionId;
}

void QOvaloReporter::clearCache()
{
    if (storage)
        storage->removeAll();
}

// The contexts are embedded as a JSON string, not as a nested object, and the timestamp is a
// string too. Session, token and user id are read now and become part of the cached event, so
// later changes to them don't alter it.
QJsonObject QOvaloReporter::createUnstructuredEvent(const QJsonArray &contexts)
{
    const QJsonObject envelope{ { SNOWPLOW_SCHEMA, SNOWPLOW_SCHEMA_CONTEXT }, { SNOWPLOW_DATA, contexts } };
    return {
        { SNOWPLOW_EVENT, SNOWPLOW_UNSTRUCTURED_EVENT },
        { SNOWPLOW_TRACKER_NAMESPACE, configuration->token() },
        { SNOWPLOW_EVENT_TIMESTAMP, QString::number(QDateTime::currentMSecsSinceEpoch()) },
        { SNOWPLOW_EVENT_ID, QUuid::createUuid().toString(QUuid::WithoutBraces) },
        { SNOWPLOW_TRACKER_VERSION, QT_TRACKER_VERSION },
        { SNOWPLOW_LANGUAGE, QLocale::system().name() },
        { SNOWPLOW_APP_ID, appId },
        { SNOWPLOW_SESSION_ID, sessionId },
        { SNOWPLOW_USER_ID, configuration->userId() },
        { SNOWPLOW_PLATFORM, configuration->platform() },
        { SNOWPLOW_CONTEXT, QString::fromUtf8(compact(envelope)) },
    };
}

void QOvaloReporter::addEvent(const QJsonArray &contexts)
{
    const QJsonObject event = createUnstructuredEvent(contexts);
    if (lcOvaloEvents().isDebugEnabled()) {
        // The token is a secret: it stays out of the log.
        QJsonObject shown = event;
        // Works on a copy, so the event that is stored or sent keeps its token.
        shown.remove(SNOWPLOW_TRACKER_NAMESPACE);
        qCDebug(lcOvaloEvents) << "New event" << shown;
    }
    if (storage) {
        // Adding does not start an upload; the event waits for the sync timer.
        storage->add(compact(event));
    } else if (configuration->syncInterval() != 0) {
        qCDebug(lcOvaloEvents) << "Storage is not available, sending event immediately.";
        // Id 0 only fills the argument: while there is no storage the reply handler returns before
        // it reads the ids. A failed post is not repeated, as no copy is kept.
        sendToBackend({ 0 }, payload(QJsonArray{ event }));
    }
}

// Handles one batch per call. If get() hands out 100 records at a time, 250 cached events go out
// as 100, 100 and 50, each post starting after the one before has succeeded and been removed; the
// next call finds nothing and closes the round.
void QOvaloReporter::sync()
{
    if (!storage)
        return;
    const QList<QOvaloStorage::EventData> batch = storage->get(configuration->batchSize(), 0);
    if (batch.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        qCInfo(lcOvaloEvents) << "All events sent at" << now.toString(Qt::TextDate);
        // Set when the cache has been found empty, not after each batch, so armSync() measures
        // from the last complete upload.
        configuration->setLastSync(now);
        syncTimer->start(retryInterval());
        // Covers the case in which remote configuration is on but its timer was not started
        // because of the interval: the fetch then follows each emptied cache.
        if (configuration->remoteConfig() && !remoteConfigTimer->isActive())
            fetchRemoteConfig();
        return;
    }
    qCDebug(lcOvaloEvents) << storage->size() << "events in the cache";
    QJsonArray events;
    QSet<quint64> ids;
    // Events and ids are filled from the same records, so a success removes exactly what was
    // posted.
    for (const QOvaloStorage::EventData &record : batch) {
        events.append(QJsonDocument::fromJson(record.data).object());
        ids.insert(record.id);
    }
    sendToBackend(ids, payload(events));
}

QNetworkRequest QOvaloReporter::jsonRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

// Returns at once; the outcome is handled when the reply finishes. Nothing is removed before that,
// so a failed batch is read and posted again. An event gets its "eid" when it is built, so a
// repeated post carries the same id as the first.
void QOvaloReporter::sendToBackend(const QSet<quint64> &ids, const QByteArray &body)
{
    qCDebug(lcOvaloEvents) << "Sending" << ids.size() << "events in" << body.size() << "bytes";
    QNetworkReply *reply = network->post(jsonRequest(collectorUrl), body);
    reply->setProperty(IdsProperty, QVariant::fromValue(QList<quint64>(ids.cbegin(), ids.cend())));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply belongs to the caller and is still emitting its signal here, so it may only be
        // deleted later.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcOvaloEvents) << "Failed to sent events:"
                << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                << reply->errorString();
            // The batch is still cached, so the next attempt comes one interval later. Without
            // storage there is nothing to repeat.
            if (storage)
                syncTimer->start(retryInterval());
            return;
        }
        qCDebug(lcOvaloEvents) << "Events have been sent successfully.";
        if (!storage)
            return;
        const QList<quint64> sent = reply->property(IdsProperty).value<QList<quint64>>();
        if (!storage->remove(QSet<quint64>(sent.cbegin(), sent.cend()))) {
            // Records that can't be removed would be read and posted again without end, since
            // success restarts the timer at 0. Giving up the cache breaks that loop; later events
            // are posted directly by addEvent().
            qCCritical(lcOvaloEvents) << "Failed to remove events from storage, disable event caching";
            storage.reset();
            syncTimer->stop();
            return;
        }
        // A delay of 0 runs sync() from the event loop for the next batch instead of nesting it in
        // this handler.
        syncTimer->start(0);
    });
}

void QOvaloReporter::fetchRemoteConfig()
{
    qCDebug(lcQOvaloConfig) << "Checking for remote configurations";
    const QJsonObject body{
        { QLatin1String("token"), configuration->token() },
        { QLatin1String("app_id"), appId },
        { QLatin1String("app_version"), QCoreApplication::applicationVersion() },
    };
    QNetworkReply *reply = network->post(jsonRequest(configUrl), compact(body));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // On an error the body is not applied, so the current configuration stays in force.
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcQOvaloConfig) << "Failed to fetch remote configuration:"
                << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                << reply->errorString();
            return;
        }
        configuration->applyConfig(reply->readAll());
    });
}

// Describes the device and the application as two contexts of a single event. Model, variant,
// screen type and build are left out when they are not configured.
void QOvaloReporter::trackDeviceAndAppInfo()
{
    QJsonObject device;
    insertIfSet(device, "model", configuration->deviceModel());
    insertIfSet(device, "variant", configuration->deviceVariant());
    insertIfSet(device, "screen_type", configuration->deviceScreenType());
    QString resolution;
    // primaryScreen() needs a QGuiApplication. With a plain QCoreApplication the cast gives null
    // and "screen_resolution" is sent as an empty string; otherwise it reads like "1920x1080".
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen() : nullptr;
    if (screen) {
        resolution = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
    } else {
        qCWarning(lcOvaloEvents) << "Failed to get the screen resolution.";
    }
    device.insert(QLatin1String("screen_resolution"), resolution);
    device.insert(QLatin1String("cpu_architecture"), QSysInfo::currentCpuArchitecture());
    device.insert(QLatin1String("kernel_type"), QSysInfo::kernelType());
    device.insert(QLatin1String("kernel_version"), QSysInfo::kernelVersion());
    device.insert(QLatin1String("os_type"), QSysInfo::productType());
    device.insert(QLatin1String("os_version"), QSysInfo::productVersion());

    QJsonObject application;
    insertIfSet(application, "build", configuration->appBuild());
    application.insert(QLatin1String("version"), QCoreApplication::applicationVersion());
    application.insert(QLatin1String("qt_version"), QString::fromLatin1(qVersion()));
    application.insert(QLatin1String("last_shutdown"), configuration->lastShutdown());

    addEvent({ context(SNOWPLOW_SCHEMA_DEVICE, device), context(SNOWPLOW_SCHEMA_APPLICATION, application) });
}

void QOvaloReporter::trackScreenView(const QString &name,
                                     const std::optional<OvaloTracker::ContextData<double>> &value)
{
    QJsonArray contexts{ context(SNOWPLOW_SCHEMA_SCREEN_VIEW,
                                 { { QLatin1String("object_id"), name },
                                   { QLatin1String("previous_id"), currentScreen } }) };
    // Must follow the construction above, which still needs the old value. After "home", a view of
    // "settings" reports "home" as previous_id; the first view reports an empty one. Clicks and Qt
    // events take their screen_id from here.
    currentScreen = name;
    if (value)
        contexts.append(contextData(*value));
    addEvent(contexts);
}

void QOvaloReporter::trackClickEvent(const QString &name, const QString &category,
                                     const std::optional<OvaloTracker::ContextData<double>> &value)
{
    // screen_id is the last name given to trackScreenView() and is empty before the first view.
    QJsonArray contexts{ context(SNOWPLOW_SCHEMA_EVENT_CLICK,
                                 { { QLatin1String("object_id"), name },
                                   { QLatin1String("category"), category },
                                   { QLatin1String("screen_id"), currentScreen } }) };
    if (value)
        contexts.append(contextData(*value));
    addEvent(contexts);
}

void QOvaloReporter::trackEvent(const QString &type, const QString &object, const QString &objectName,
                                const std::optional<OvaloTracker::EventCoordinates> &position,
                                const std::optional<QString> &data)
{
    QJsonObject event{ { QLatin1String("type"), type },
                       { QLatin1String("object"), object },
                       { QLatin1String("screen_id"), currentScreen } };
    insertIfSet(event, "object_name", objectName);
    // Inserted whenever it was given, even if empty, whereas an empty object name leaves its key
    // out.
    if (data)
        event.insert(QLatin1String("data"), *data);
    if (position) {
        event.insert(QLatin1String("position"),
                     QJsonObject{ { QLatin1String("x"), position->x }, { QLatin1String("y"), position->y } });
    }
    addEvent({ context(SNOWPLOW_SCHEMA_QEVENT, event) });
}

void QOvaloReporter::trackContextData(const OvaloTracker::ContextData<QString> &pair)
{
    const qsizetype length = pair.value.size();
    QJsonArray contexts;
    // The parts travel as contexts of one event. A value of 10000 units gives parts of 4096, 4096
    // and 1808 with multipart_sort 0, 1 and 2, by which they can be put together again. A value of
    // exactly 4096 stays in one piece without the multipart keys.
    for (qsizetype offset = 0; offset < length; offset += MultipartSize) {
        QJsonObject data{ { QLatin1String("key"), pair.key },
                          { QLatin1String("val"), pair.value.mid(offset, MultipartSize) } };
        if (length > MultipartSize) {
            data.insert(QLatin1String("multipart"), true);
            data.insert(QLatin1String("multipart_sort"), qint64(offset / MultipartSize));
        }
        contexts.append(context(SNOWPLOW_SCHEMA_CONTEXT_DATA, data));
    }
    addEvent(contexts);
}

// The value is sent whole, without the splitting that trackContextData() does.
void QOvaloReporter::trackDimensionData(const OvaloTracker::ContextData<QString> &pair)
{
    addEvent({ context(SNOWPLOW_SCHEMA_CONTEXT_DIMENSION,
                       { { QLatin1String("key"), pair.key }, { QLatin1String("val"), pair.value } }) });
}
