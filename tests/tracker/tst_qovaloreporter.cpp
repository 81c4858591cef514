/*
 * Drives a reporter on its own thread against a local collector and checks what arrives there,
 * what stays in the cache database and what is logged. A test builds a configuration, starts a
 * Worker with it, passes actions to the worker thread through blocking calls and then polls the
 * collector or the log until the expected result shows. The collector's upload list grows over the
 * whole run, so tests note its size first and count from there. Settings, database and log are
 * cleared before each test row. The executable can also start itself again as a console program,
 * to test the reporter without a screen.
 */
#include "capturedlog.h"
#include "trackerhome.h"
#include "collectorstandin.h"
#include "qovaloconfiguration_p.h"
#include "qovaloreporter.h"
#include "qsqlitestorage.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <cstring>
#include <functional>


namespace {

// Looks at what was captured since the last clearLog(), which init() calls, so a message from an
// earlier test row cannot match.
bool logged(const QString &text)
{
    return CapturedLog::count(text) > 0;
}

void clearLog()
{
    CapturedLog::clear();
}

// Both placeholders are filled in one pass: schema("qevent", "1-0-1") gives
// "iglu:example.tavlo/qevent/jsonschema/1-0-1".
QString schema(const char *name, const char *version)
{
    return QStringLiteral("iglu:example.tavlo/%1/jsonschema/%2").arg(QLatin1String(name), QLatin1String(version));
}

// The reporter on a worker thread of its own, the way the tracker runs it.
class Worker
{
public:
    // The reporter is created without a parent, because Qt refuses to move an object with a parent
    // to another thread. init() runs on the worker thread and has finished when the constructor
    // returns. The configuration is passed as a plain pointer and has to outlive the Worker.
    explicit Worker(QOvaloConfigurationPrivate *configuration)
    {
        reporter = new QOvaloReporter;
        reporter->moveToThread(&thread);
        thread.start();
        call([this, configuration] { reporter->init(configuration); });
    }
    // The reporter is deleted on the thread it lives in, since its timers may only be stopped
    // there. That needs a running event loop, so quit() comes afterwards, and wait() keeps the
    // QThread from being destroyed while it still runs.
    ~Worker()
    {
        call([this] { delete reporter; });
        thread.quit();
        thread.wait();
    }
    // Blocks until the function has run on the worker thread, so callers may capture locals by
    // reference and read results right afterwards. Events posted to that thread earlier are
    // handled first, which makes an empty function usable as a barrier. Calling it from the worker
    // thread itself would deadlock.
    void call(const std::function<void()> &function)
    {
        QMetaObject::invokeMethod(reporter, function, Qt::BlockingQueuedConnection);
    }
    // Gives the interval in milliseconds, or -1 for a stopped timer. It takes the reporter's first
    // direct QTimer child, so it relies on the sync timer being created before any other child
    // timer.
    int syncInterval()
    {
        int interval = -1;
        call([this, &interval] {
            const auto timers = reporter->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
            interval = timers.first()->isActive() ? timers.first()->interval() : -1;
        });
        return interval;
    }

    QThread thread;
    // Owned by the Worker but deleted on the worker thread, see the destructor.
    QOvaloReporter *reporter;
};

using Action = std::function<void(QOvaloReporter *)>;

// First argument of the child process that consoleProgram() starts; main() looks for it before it
// sets up anything else.
const char *const childMode = "--console-child";

// Offline with a cache: the device event stays in the cache for the parent.
int childMain(int argc, char *argv[])
{
    // A QCoreApplication has no screens, which is the condition consoleProgram() wants to test.
    QCoreApplication app(argc, argv);
    QOvaloConfigurationPrivate configuration;
    configuration.setStorageType(QStringLiteral("SQLITE"));
    // main() has checked that there are more than two arguments, so argv[2], the cache directory,
    // exists.
    configuration.setStoragePath(QString::fromLocal8Bit(argv[2]));
    configuration.setSyncInterval(0);
    configuration.setRemoteConfig(false);
    // Construction runs init() and destruction ends the thread before the process exits. The main
    // thread needs no event loop, because each call only waits for the worker.
    Worker worker(&configuration);
    return 0;
}

} // namespace

// Lets the function type be stored in a QVariant, which the "action" column of eventShapes needs.
// The macro has to stand in the global namespace, outside the anonymous one.
Q_DECLARE_METATYPE(Action)

class tst_QOvaloReporter : public QObject
{
    Q_OBJECT

    CollectorStandIn m_collector;
    // One directory for all tests; init() deletes only the database file in it.
    QTemporaryDir m_cache;
    // Has to stay alive as long as a Worker uses it, so tests call configure() before they create
    // the Worker.
    std::unique_ptr<QOvaloConfigurationPrivate> m_configuration;

    // A configuration reaching the stand-in, without cache, without remote checks.
    void configure(const QString &storageType, int syncInterval, int batchSize = 100)
    {
        // Drops the previous configuration, so no Worker may still be running with it. An empty
        // storage type means no cache, and a sync interval of 0 means offline; other intervals are
        // in seconds.
        m_configuration = std::make_unique<QOvaloConfigurationPrivate>();
        m_configuration->setServer(m_collector.host());
        m_configuration->setToken(QStringLiteral("secret-token"));
        m_configuration->setStoragePath(m_cache.path());
        m_configuration->setStorageType(storageType);
        m_configuration->setSyncInterval(syncInterval);
        m_configuration->setBatchSize(batchSize);
        // Keeps configuration requests out of the tests that only count uploads; the two remote
        // configuration tests switch it on again.
        m_configuration->setRemoteConfig(false);
        m_configuration->setPlatform(QStringLiteral("app"));
    }

    // Opens the database with a storage object of its own, apart from the reporter's, and returns
    // -1 when that fails, so a failure cannot be taken for an empty cache.
    qsizetype cachedEvents()
    {
        QSQLiteStorage storage(m_cache.filePath(QStringLiteral("OvaloTracker.db")), 0);
        return storage.open() ? qsizetype(storage.size()) : -1;
    }

private slots:
    void initTestCase()
    {
        // After the test library's own handler, which it installs when it starts.
        CapturedLog::install();
        QVERIFY2(m_collector.start(), qPrintable(m_collector.errorString()));
        QVERIFY(m_cache.isValid());
        // The name and version come back in the checks: as "aid" in events, as "version" in the
        // application context and in the body of the remote configuration request. The name is
        // also part of the settings path that init() deletes.
        QCoreApplication::setApplicationName(QStringLiteral("reportertest"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    }

    void init()
    {
        // Qt calls init() before every data row, so a last sync time or a cached event of one row
        // does not reach the next one.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).removeRecursively();
        QFile::remove(m_cache.filePath(QStringLiteral("OvaloTracker.db")));
        m_collector.setUploadStatuses({});
        clearLog();
    }

    void eventShapes_data()
    {
        // "contexts" is the full expected context list of the last upload, in order.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QJsonArray>("contexts");

        const auto context = [](const QString &schema, const QJsonObject &data) {
            return QJsonObject{ { "schema", schema }, { "data", data } };
        };
        const QString view = schema("screen_view", "1-0-1");
        const QString click = schema("event_click", "1-0-1");
        const QString qevent = schema("qevent", "1-0-1");
        const QString data = schema("context_data", "2-0-2");
        const QString dimension = schema("context_dimension", "1-0-0");

        QTest::newRow("first view")
            << Action([](QOvaloReporter *r) { r->trackScreenView("Intro"); })
            << QJsonArray{ context(view, { { "object_id", "Intro" }, { "previous_id", "" } }) };
        // The words "with value" in a row's name tell eventShapes() that its action makes two
        // tracking calls and so two uploads. Renaming such a row changes the expected count.
        QTest::newRow("second view with value")
            << Action([](QOvaloReporter *r) {
                   r->trackScreenView("Intro");
                   // The value does not become an event of its own: it is a second context next to
                   // the view in the same event.
                   r->trackScreenView("Licence", OvaloTracker::ContextData<double>{ "seconds", 2.5 });
               })
            << QJsonArray{ context(view, { { "object_id", "Licence" }, { "previous_id", "Intro" } }),
                           context(data, { { "key", "seconds" }, { "val", 2.5 } }) };
        // The screen id is sent as an empty string when no view was tracked before; the key is not
        // left out.
        QTest::newRow("click before any view")
            << Action([](QOvaloReporter *r) { r->trackClickEvent("Next", "button"); })
            << QJsonArray{ context(click, { { "object_id", "Next" }, { "category", "button" },
                                            { "screen_id", "" } }) };
        QTest::newRow("click with value")
            << Action([](QOvaloReporter *r) {
                   r->trackScreenView("Intro");
                   r->trackClickEvent("Next", "button", OvaloTracker::ContextData<double>{ "n", 3 });
               })
            << QJsonArray{ context(click, { { "object_id", "Next" }, { "category", "button" },
                                            { "screen_id", "Intro" } }),
                           context(data, { { "key", "n" }, { "val", 3 } }) };
        // Without a name, coordinates or data the keys "object_name", "position" and "data" are
        // missing altogether, while "screen_id" stays.
        QTest::newRow("qt event, bare")
            << Action([](QOvaloReporter *r) { r->trackEvent("MouseButtonPress", "Main/next", QString()); })
            << QJsonArray{ context(qevent, { { "type", "MouseButtonPress" }, { "object", "Main/next" },
                                             { "screen_id", "" } }) };
        QTest::newRow("qt event, full")
            << Action([](QOvaloReporter *r) {
                   r->trackEvent("KeyPress", "Main/edit", "edit", OvaloTracker::EventCoordinates{ 4, -7 },
                                 QStringLiteral("A"));
               })
            << QJsonArray{ context(qevent, { { "type", "KeyPress" }, { "object", "Main/edit" },
                                             { "screen_id", "" }, { "object_name", "edit" },
                                             { "data", "A" },
                                             { "position", QJsonObject{ { "x", 4 }, { "y", -7 } } } }) };
        QTest::newRow("dimension")
            << Action([](QOvaloReporter *r) { r->trackDimensionData({ "edition", "full" }); })
            << QJsonArray{ context(dimension, { { "key", "edition" }, { "val", "full" } }) };

        // The longest text that still fits into one context. With one more character it is split:
        // 4096 characters with sort number 0 and the remaining "b" with sort number 1, both in the
        // same event and both marked as multipart.
        const QString full(4096, QLatin1Char('a'));
        QTest::newRow("text of 4096")
            << Action([full](QOvaloReporter *r) { r->trackContextData({ "log", full }); })
            << QJsonArray{ context(data, { { "key", "log" }, { "val", full } }) };
        QTest::newRow("text of 4097")
            << Action([full](QOvaloReporter *r) { r->trackContextData({ "log", full + QLatin1Char('b') }); })
            << QJsonArray{ context(data, { { "key", "log" }, { "val", full }, { "multipart", true },
                                           { "multipart_sort", 0 } }),
                           context(data, { { "key", "log" }, { "val", "b" }, { "multipart", true },
                                           { "multipart_sort", 1 } }) };
        // An empty text still causes an upload, with an empty context list.
        QTest::newRow("empty text")
            << Action([](QOvaloReporter *r) { r->trackContextData({ "log", QString() }); })
            << QJsonArray();
    }

    // Without a cache every event is posted on its own at once.
    void eventShapes()
    {
        QFETCH(Action, action);
        QFETCH(QJsonArray, contexts);
        const int posts = QByteArray(QTest::currentDataTag()).contains("with value") ? 2 : 1;
        configure(QString(), 1);
        // Uploads of earlier rows are still in the list, so this row's first upload has the index
        // "before".
        const qsizetype before = m_collector.uploads().size();
        Worker worker(m_configuration.get());
        // The device event that starting the reporter causes has to arrive first, otherwise it
        // could be counted as an upload of the action.
        QTRY_COMPARE(m_collector.uploads().size(), before + 1);
        worker.call([&] { action(worker.reporter); });
        // Rows with two calls: the last upload is the one under test.
        QTRY_COMPARE(m_collector.uploads().size(), before + 1 + posts);
        const QList<CollectorStandIn::Upload> uploads = m_collector.uploads();
        const CollectorStandIn::Upload upload = uploads.last();

        QCOMPARE(upload.contentType, QByteArray("application/json"));
        QCOMPARE(upload.payload.value("schema").toString(),
                 QStringLiteral("iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4"));
        QCOMPARE(upload.events.size(), 1);
        const QJsonObject event = upload.events.first();
        // keys() returns sorted names, so this comparison fails for a missing field as well as for
        // an additional one.
        QCOMPARE(event.keys(), QStringList({ "aid", "co", "dtm", "duid", "e", "eid", "lang", "p", "sid",
                                             "tna", "tv" }));
        QCOMPARE(event.value("e").toString(), QStringLiteral("ue"));
        QCOMPARE(event.value("tna").toString(), QStringLiteral("secret-token"));
        QCOMPARE(event.value("tv").toString(), QStringLiteral(TAVLO_TEST_PROJECT_VERSION));
        QCOMPARE(event.value("lang").toString(), QLocale::system().name());
        QCOMPARE(event.value("aid").toString(), QStringLiteral("reportertest"));
        QCOMPARE(event.value("duid").toString(), m_configuration->userId());
        QCOMPARE(event.value("p").toString(), QStringLiteral("app"));
        // A UUID without braces: 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(event.value("eid").toString().size(), 36);
        QVERIFY(!QUuid::fromString(event.value("eid").toString()).isNull());
        // The upload at "before" is the device event, so both events have to carry the same
        // session id.
        QCOMPARE(event.value("sid").toString(), uploads.at(before).events.first().value("sid").toString());
        // Milliseconds since the epoch, sent as a string. The check leaves a minute for slow runs.
        const qint64 time = event.value("dtm").toString().toLongLong();
        QVERIFY(qAbs(time - QDateTime::currentMSecsSinceEpoch()) < 60000);
        // Compact, with sorted keys.
        const QString co = event.value("co").toString();
        QCOMPARE(co.toUtf8(), QJsonDocument::fromJson(co.toUtf8()).toJson(QJsonDocument::Compact));
        QCOMPARE(upload.envelopes.last().value("schema").toString(),
                 QStringLiteral("iglu:com.snowplowanalytics.snowplow/contexts/jsonschema/1-0-0"));
        QCOMPARE(upload.envelopes.last().value("data").toArray(), contexts);
        // The events are logged at debug level, their token is not.
        QVERIFY(logged(QStringLiteral("New event")));
        QVERIFY(!logged(QStringLiteral("secret-token")));
    }

    void deviceAndApplication()
    {
        configure(QString(), 1);
        m_configuration->setDeviceModel(QStringLiteral("M1"));
        m_configuration->setAppBuild(QStringLiteral("b7"));
        const qsizetype before = m_collector.uploads().size();
        Worker worker(m_configuration.get());
        QTRY_COMPARE(m_collector.uploads().size(), before + 1);
        const QJsonArray contexts = m_collector.uploads().at(before).envelopes.first().value("data").toArray();
        // The device event carries the device context first and the application context second.
        QCOMPARE(contexts.size(), 2);
        QCOMPARE(contexts.at(0)["schema"].toString(), schema("device", "1-0-1"));
        const QJsonObject device = contexts.at(0)["data"].toObject();
        QCOMPARE(device.keys(), QStringList({ "cpu_architecture", "kernel_type", "kernel_version", "model",
                                              "os_type", "os_version", "screen_resolution" }));
        const QSize size = QGuiApplication::primaryScreen()->size();
        // Width and height in the form "800x600" for a screen of 800 by 600.
        QCOMPARE(device["screen_resolution"].toString(),
                 QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        QCOMPARE(device["cpu_architecture"].toString(), QSysInfo::currentCpuArchitecture());
        QCOMPARE(contexts.at(1)["schema"].toString(), schema("application", "1-0-1"));
        const QJsonObject application = contexts.at(1)["data"].toObject();
        QCOMPARE(application, QJsonObject({ { "build", "b7" }, { "version", "2.3" },
                                            { "qt_version", QString::fromLatin1(qVersion()) },
                                            { "last_shutdown", m_configuration->lastShutdown() } }));
        // The comparison above takes over whatever lastShutdown() returns, so the type is checked
        // separately.
        QVERIFY(application["last_shutdown"].isBool());
    }

    void batches_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        // With no statuses set, the collector answers each upload with 200.
        QTest::newRow("accepted") << QList<int>();
        QTest::newRow("first answer 503") << QList<int>{ 503 };
    }

    // Seven cached events (the device event and six more) in batches of three.
    void batches()
    {
        QFETCH(QList<int>, statuses);
        m_collector.setUploadStatuses(statuses);
        const qsizetype before = m_collector.uploads().size();
        // A batch size of 3 splits the seven events into 3, 3 and 1.
        configure(QStringLiteral("SQLITE"), 1, 3);
        {
            Worker worker(m_configuration.get());
            // All six views are tracked in one call, so the sync timer, which runs on the same
            // thread, cannot fire between them and send a smaller batch.
            worker.call([&] {
                for (int i = 0; i < 6; ++i)
                    worker.reporter->trackScreenView(QStringLiteral("screen%1").arg(i));
            });
            // Each refused upload adds one to the three needed: with a single 503 there are four.
            QTRY_COMPARE_WITH_TIMEOUT(m_collector.uploads().size(), before + 3 + statuses.size(), 15000);
            // The last upload can arrive before the reporter has handled its answer. Waiting for
            // this message keeps the Worker from being destroyed in between.
            QTRY_VERIFY(logged(QStringLiteral("All events sent at")));
        }
        const QList<CollectorStandIn::Upload> uploads = m_collector.uploads().mid(before);
        QList<qsizetype> sizes;
        for (const auto &upload : uploads)
            sizes.append(upload.events.size());
        // The refused batch of three is sent twice, which gives 3, 3, 3 and 1.
        QCOMPARE(sizes, statuses.isEmpty() ? QList<qsizetype>({ 3, 3, 1 }) : QList<qsizetype>({ 3, 3, 3, 1 }));

        QStringList eids;
        QStringList views;
        for (const auto &upload : uploads) {
            // Only accepted uploads are counted, otherwise the events of the refused batch would
            // appear twice.
            for (qsizetype i = 0; upload.status == 200 && i < upload.events.size(); ++i) {
                eids.append(upload.events.at(i).value("eid").toString());
                // The device context has no "object_id", so the device event shows up as the empty
                // string at the start of the list.
                views.append(upload.envelopes.at(i)["data"].toArray().at(0)["data"]["object_id"].toString());
            }
        }
        // Seven different ids show that no event was lost or replaced by a copy of another.
        QCOMPARE(QSet<QString>(eids.cbegin(), eids.cend()).size(), 7);
        QCOMPARE(views, QStringList({ "", "screen0", "screen1", "screen2", "screen3", "screen4", "screen5" }));
        if (!statuses.isEmpty()) {
            // The refused batch comes again unchanged.
            QCOMPARE(uploads.at(1).events, uploads.at(0).events);
            QVERIFY(logged(QStringLiteral("Failed to sent events: 503")));
        }
        QCOMPARE(cachedEvents(), 0);
    }

    void modes_data()
    {
        QTest::addColumn<QString>("storageType");
        QTest::addColumn<int>("syncInterval");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("cached"); // -1: no cache file
        QTest::addColumn<int>("posted");
        const QString offline = QStringLiteral("Working in offline mode");
        const QString empty = QStringLiteral("An empty storage type is specified, caching will be disabled.");
        // The two cached events are the device event and the view that modes() tracks.
        QTest::newRow("offline, cached") << "SQLITE" << 0 << QStringList{ offline } << 2 << 0;
        QTest::newRow("offline, no cache") << "" << 0 << QStringList{ offline, empty } << -1 << 0;
        // Type names are case-sensitive: this one is rejected, and both events are posted
        // directly.
        QTest::newRow("lower-case type") << "sqlite" << 1
            << QStringList{ "\"sqlite\" is not a valid storage type, caching will be disabled.",
                            "Storage is not available, sending event immediately." } << -1 << 2;
        // With five seconds until the first sync, both events are still in the cache when the test
        // looks.
        QTest::newRow("zlib") << "SQLITE-ZLIB" << 5 << QStringList{ "Next sync in" } << 2 << 0;
        QTest::newRow("zstd") << "SQLITE-ZSTD" << 5 << QStringList{ "Next sync in" } << 2 << 0;
    }

    void modes()
    {
        QFETCH(QString, storageType);
        QFETCH(int, syncInterval);
        QFETCH(QStringList, messages);
        QFETCH(int, cached);
        QFETCH(int, posted);
        configure(storageType, syncInterval);
        const qsizetype before = m_collector.uploads().size();
        {
            Worker worker(m_configuration.get());
            worker.call([&] { worker.reporter->trackScreenView(QStringLiteral("Intro")); });
            for (const QString &message : messages)
                QTRY_VERIFY2(logged(message), qPrintable(message));
            QTRY_COMPARE(m_collector.uploads().size(), before + posted);
            // Direct posts go out at once: a short wait shows there are none.
            QTest::qWait(300);
            QCOMPARE(m_collector.uploads().size(), before + posted);
        }
        const QString file = m_cache.filePath(QStringLiteral("OvaloTracker.db"));
        // Checked after the Worker is gone and before cachedEvents() opens the database itself.
        QCOMPARE(QFile::exists(file), cached >= 0);
        if (cached >= 0)
            QCOMPARE(cachedEvents(), cached);
    }

    // The remote configuration: asked at an empty sync when no interval is
    // set, and what it changes re-runs the cache set-up.
    void remoteConfiguration()
    {
        configure(QStringLiteral("SQLITE"), 1);
        m_configuration->setRemoteConfig(true);
        // With 0 no timer asks. The first sync sends the device event, and a later one that finds
        // the cache empty makes the request.
        m_configuration->setRemoteConfigInterval(0);
        const QString elsewhere = m_cache.filePath(QStringLiteral("elsewhere"));
        // The empty storage type has to be applied and switch the cache off, while the storage
        // path has to be ignored.
        m_collector.setRemoteConfig(200, QJsonDocument(QJsonObject{
            { "storage", "" }, { "storage_path", elsewhere } }).toJson());
        const qsizetype before = m_collector.configRequests().size();
        Worker worker(m_configuration.get());
        QTRY_VERIFY_WITH_TIMEOUT(m_collector.configRequests().size() > before, 10000);
        const TestHttpServer::Request request = m_collector.configRequests().at(before);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 QJsonObject({ { "token", "secret-token" }, { "app_id", "reportertest" },
                               { "app_version", "2.3" } }));
        // This message comes from the repeated cache set-up, so the answer has been processed by
        // then and the checks below need no waiting.
        QTRY_VERIFY(logged(QStringLiteral("An empty storage type is specified, caching will be disabled.")));
        QVERIFY(logged(QStringLiteral("Ignoring the storage path of the remote configuration")));
        QCOMPARE(m_configuration->storagePath(), m_cache.path());
        QVERIFY(!QFileInfo::exists(elsewhere));
        // Without a cache there is no empty sync any more, so no further check.
        QTest::qWait(1500);
        QCOMPARE(m_collector.configRequests().size(), before + 1);
    }

    // With an interval the timer asks, once per tick, however often it is armed.
    void remoteConfigurationTimer()
    {
        configure(QString(), 1);
        // An empty answer changes no setting, so only the number of requests matters here.
        m_collector.setRemoteConfig(200, QByteArray());
        m_configuration->setRemoteConfig(true);
        m_configuration->setRemoteConfigInterval(1);
        const qsizetype before = m_collector.configRequests().size();
        QElapsedTimer clock;
        clock.start();
        Worker worker(m_configuration.get());
        // No polling is needed, because init() has finished when the Worker's constructor returns.
        QVERIFY(logged(QStringLiteral("Next remote configuration check in")));
        // Setting the interval again arms the timer again; this must not add further requests per
        // tick.
        for (int i = 0; i < 3; ++i)
            m_configuration->setRemoteConfigInterval(1);
        QTRY_COMPARE(m_collector.configRequests().size(), before + 2);
        // Two ticks of one second take about 2000 ms; the limit is a little lower because Qt
        // timers may fire slightly early.
        QVERIFY(clock.elapsed() >= 1900);
        QTest::qWait(300);
        // One request per full second plus one to spare: after 2300 ms at most three are allowed.
        QVERIFY(m_collector.configRequests().size() <= before + 1 + int(clock.elapsed() / 1000));
    }

    // Without a screen (a console program) and without locale settings.
    void consoleProgram()
    {
        QProcess child;
        QProcessEnvironment environment;
        // Only these variables are passed on. LANG and the LC_ variables are missing in the child,
        // which is why its events have the language "C".
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "QT_OVALO_CONFIG" })
            environment.insert(QLatin1String(name), qEnvironmentVariable(name));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { QLatin1String(childMode), m_cache.path() });
        QVERIFY(child.waitForFinished(30000));
        // The child does not install CapturedLog, so its warnings go to standard error.
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(errors.contains("Failed to get the screen resolution."), errors.constData());

        // The child has ended by now and left its only event, the device event, in the shared
        // cache directory.
        QSQLiteStorage storage(m_cache.filePath(QStringLiteral("OvaloTracker.db")), 0);
        QVERIFY(storage.open());
        const QList<QOvaloStorage::EventData> events = storage.get(10, 0);
        QCOMPARE(events.size(), 1);
        const QJsonObject event = QJsonDocument::fromJson(events.first().data).object();
        QCOMPARE(event.value("lang").toString(), QStringLiteral("C"));
        const QJsonArray contexts = QJsonDocument::fromJson(event.value("co").toString().toUtf8())
                                        .object().value("data").toArray();
        QCOMPARE(contexts.at(0)["data"]["screen_resolution"].toString(), QString());
        // toString() gives an empty string for a missing key too, so the key's presence is checked
        // on its own.
        QVERIFY(contexts.at(0)["data"].toObject().contains("screen_resolution"));
    }

    // Sent events that cannot be removed switch the cache off: later events go direct.
    void failedRemoveDisablesCache()
    {
        // The driver's real wait for the held file is 5 s.
        QCOMPARE(QSQLiteStorage::busyTimeout(), 5000);
        QSQLiteStorage::setBusyTimeout(200);
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard restores the
        // static timeout in that case too, so later tests do not run with 200 ms.
        const auto restore = qScopeGuard([] { QSQLiteStorage::setBusyTimeout(QSQLiteStorage::DefaultBusyTimeout); });
        configure(QStringLiteral("SQLITE"), 1);
        const qsizetype before = m_collector.uploads().size();
        Worker worker(m_configuration.get());
        // Past the adds' commit, another writer holds the file.
        worker.call([] {});
        // A connection name of its own keeps this second writer apart from the connection the
        // reporter uses.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        {
            other.setDatabaseName(m_cache.filePath(QStringLiteral("OvaloTracker.db")));
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // Takes SQLite's write lock at once but still lets others read. The reporter can
            // therefore load and send the device event but not delete it.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QTRY_VERIFY_WITH_TIMEOUT(
                logged(QStringLiteral("Failed to remove events from storage, disable event caching")), 20000);
            // The event was sent once; the failed removal does not make the reporter send it
            // again.
            QCOMPARE(m_collector.uploads().size(), before + 1);
            // The file is free again from here on. That the click is still posted directly shows
            // that the cache stays off and was not just blocked for a moment.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            worker.call([&] { worker.reporter->trackClickEvent(QStringLiteral("Next"), QStringLiteral("button")); });
            QTRY_COMPARE(m_collector.uploads().size(), before + 2);
            QCOMPARE(m_collector.uploads().last().events.size(), 1);
            other.close();
        }
        // removeDatabase() expects that no query or handle uses the connection any more. The query
        // ended with the block above, and this assignment drops the last handle.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The device event stays in the file: it was sent but not removed.
        QCOMPARE(cachedEvents(), 1);
    }

    // A changed cache type, set on the GUI thread, takes over the file.
    void storageChange()
    {
        configure(QStringLiteral("SQLITE"), 5);
        {
            Worker worker(m_configuration.get());
            // The reporter has already opened the file with the first type, so the change has to
            // close that connection before a new one opens the same database.
            m_configuration->setStorageType(QStringLiteral("SQLITE-ZSTD"));
            worker.call([&] { worker.reporter->trackScreenView(QStringLiteral("Intro")); });
            // Work that the call above queued on the worker thread is done when this one returns.
            worker.call([] {});
        }
        QVERIFY(!logged(QStringLiteral("duplicate connection name")));
        QVERIFY(!logged(QStringLiteral("Failed to open storage")));
        // The device event was stored under the old type and the view under the new one; both have
        // to be readable from the same file.
        QCOMPARE(cachedEvents(), 2);
    }

    // A new session applies to events built afterwards.
    void newSession()
    {
        configure(QString(), 1);
        const qsizetype before = m_collector.uploads().size();
        Worker worker(m_configuration.get());
        worker.call([&] {
            // The device event was already built during init(), so it keeps the first session id
            // and only the view gets the new one.
            worker.reporter->startNewSession();
            worker.reporter->trackScreenView(QStringLiteral("Intro"));
        });
        QTRY_COMPARE(m_collector.uploads().size(), before + 2);
        const QList<CollectorStandIn::Upload> uploads = m_collector.uploads().mid(before);
        const QString first = uploads.at(0).events.first().value("sid").toString();
        const QString second = uploads.at(1).events.first().value("sid").toString();
        QCOMPARE(first.size(), 36);
        QCOMPARE(second.size(), 36);
        QVERIFY(first != second);
    }

    void clearCache()
    {
        // Five seconds until the first sync leave the cache to the test: the device event and
        // "Intro" are deleted, and only "Licence", tracked after clearCache(), remains.
        configure(QStringLiteral("SQLITE"), 5);
        {
            Worker worker(m_configuration.get());
            worker.call([&] {
                worker.reporter->trackScreenView(QStringLiteral("Intro"));
                worker.reporter->clearCache();
                worker.reporter->trackScreenView(QStringLiteral("Licence"));
            });
        }
        QCOMPARE(cachedEvents(), 1);
    }

    void syncTiming_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<int>("expected");
        // With an interval of 5 s, a first start waits the full 5000 ms, and a sync 2 s ago leaves
        // 3000 ms. After 10 s the sync is overdue and runs after 1000 ms instead of at once.
        QTest::newRow("first start") << -1 << 5000;
        QTest::newRow("2 s after a sync") << 2 << 3000;
        QTest::newRow("10 s after a sync") << 10 << 1000;
    }

    void syncTiming()
    {
        QFETCH(int, secondsAgo);
        QFETCH(int, expected);
        configure(QStringLiteral("SQLITE"), 5);
        const QDateTime start = QDateTime::currentDateTime();
        // Has to be set before the Worker exists, because init() works out the first interval from
        // it.
        if (secondsAgo >= 0)
            m_configuration->setLastSync(start.addSecs(-secondsAgo));
        Worker worker(m_configuration.get());
        // Allows one second for rounding and for the time that passes. A stopped timer still fails
        // in every row: -1 is 1001 away from even the smallest expected value.
        QVERIFY(qAbs(worker.syncInterval() - expected) <= 1000);
        // A first start records the current time as the last sync.
        if (secondsAgo < 0)
            QVERIFY(qAbs(m_configuration->lastSync().secsTo(start)) <= 1);
    }

    void localHost_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("exempt");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("localhost with port") << "localhost:8443" << true;
        // The host name has to match as a whole; a name that merely begins with "localhost" does
        // not count.
        QTest::newRow("longer name") << "localhostx:1" << false;
        QTest::newRow("loopback address") << "127.0.0.1:8443" << false;
    }

    void localHost()
    {
        QFETCH(QString, server);
        QFETCH(bool, exempt);
        QCOMPARE(QOvaloReporter::isLocalHost(server), exempt);
    }

    // The self-signed certificate is taken only under the name localhost.
    void selfSignedElsewhereFails()
    {
        configure(QString(), 1);
        // The same collector on the same port, reached by its address instead of its name.
        m_configuration->setServer(QStringLiteral("127.0.0.1:%1").arg(m_collector.port()));
        const qsizetype before = m_collector.uploads().size();
        {
            Worker worker(m_configuration.get());
            // The 0 stands where an HTTP status would be: the connection fails before there is any
            // answer.
            QTRY_VERIFY(logged(QStringLiteral("Failed to sent events: 0")));
        }
        QCOMPARE(m_collector.uploads().size(), before);
    }
};

int main(int argc, char *argv[])
{
    // Comes first because the child creates its own application object, and a process may have
    // only one. It also uses the directories it was given and needs no new home.
    if (argc > 2 && std::strcmp(argv[1], childMode) == 0)
        return childMain(argc, argv);
    // Declared before the application and the test object, so the directory is deleted only after
    // both are gone.
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    QGuiApplication app(argc, argv);
    // Many tests wait for info messages of the reporter, and eventShapes() needs the debug message
    // "New event"; without these rules they could be filtered out.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.*.info=true\nqt.ovalo.events.debug=true"));
    tst_QOvaloReporter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qovaloreporter.moc"
