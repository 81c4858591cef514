#include "capturedlog.h"
#include "trackerhome.h"
#include "collectedevents.h"
#include "ovalotrackerconfigurator.h"
#include "qovaloconfiguration.h"
#include "qovalotracker.h"

#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

class tst_OvaloTrackerConfigurator : public QObject
{
    Q_OBJECT

    CollectorStandIn m_collector;
    // A member rather than a local, so that cleanup() destroys it even when a failed check has
    // returned early from the case.
    std::unique_ptr<OvaloTrackerConfigurator> m_configurator;

    // The click events whose object_id is the name, from the whole run so far. A name used by two
    // cases would be counted in both.
    QList<CollectedEvent> clicks(const QString &name)
    {
        QList<CollectedEvent> result;
        for (const CollectedEvent &event : collectedEvents(m_collector, QStringLiteral("event_click"))) {
            if (event.data(QStringLiteral("event_click")).value("object_id").toString() == name)
                result.append(event);
        }
        return result;
    }

    qsizetype views(const QString &name)
    {
        const QList<CollectedEvent> events = collectedEvents(m_collector, QStringLiteral("screen_view"));
        return std::count_if(events.cbegin(), events.cend(), [&name](const CollectedEvent &event) {
            return event.data(QStringLiteral("screen_view")).value("object_id").toString() == name;
        });
    }

    // The count covers the earlier cases too, so it only means something as a difference from a
    // count taken before.
    qsizetype deviceEvents() { return collectedEvents(m_collector, QStringLiteral("device")).size(); }

private slots:
    void initTestCase()
    {
        CapturedLog::install();
        QVERIFY2(m_collector.start(), qPrintable(m_collector.errorString()));
    }

    void cleanup()
    {
        // The configurator goes first, then tracking is turned off through a temporary
        // QOvaloTracker: the enabled state does not belong to one tracker object. The log is
        // emptied last, so that messages from these two steps do not reach the next case.
        m_configurator.reset();
        QOvaloTracker().setEnabled(false);
        CapturedLog::take();
    }

    void missingCollector_data()
    {
        // The token is empty in both rows. With no host either, the warning expected is the one
        // about the server.
        QTest::addColumn<bool>("withHost");
        QTest::addColumn<QString>("warning");
        QTest::newRow("neither") << false << "Missing server address";
        QTest::newRow("host alone") << true << "missing token";
    }

    void missingCollector()
    {
        QFETCH(bool, withHost);
        QFETCH(QString, warning);
        const qsizetype before = m_collector.uploads().size();
        m_configurator = std::make_unique<OvaloTrackerConfigurator>(
            withHost ? m_collector.host() : QString(), QString());
        QVERIFY(!QOvaloTracker().isEnabled());
        // On a list of strings contains() compares whole entries, so the warning has to be the
        // full message.
        QVERIFY(CapturedLog::take().contains(warning));
        // The configurator still counts itself on; nothing leaves.
        m_configurator->transition(QStringLiteral("IntroductionPage"));
        // There is no arrival to poll for, so the case gives an upload 100 ms to show up and then
        // expects the count unchanged.
        QTest::qWait(100);
        QCOMPARE(m_collector.uploads().size(), before);
    }

    void setUp()
    {
        QOvaloConfiguration *configuration = QOvaloTracker().configuration();
        QStringList order;
        // Makes one slot for each signal that appends the given name. The slots hold a reference
        // to the local order, so they must be disconnected before this function returns.
        const auto record = [&order](const char *name) { return [&order, name] { order.append(QLatin1String(name)); }; };
        QList<QMetaObject::Connection> connections{
            connect(configuration, &QOvaloConfiguration::serverChanged, record("server")),
            connect(configuration, &QOvaloConfiguration::tokenChanged, record("token")),
            connect(configuration, &QOvaloConfiguration::platformChanged, record("platform")),
            connect(configuration, &QOvaloConfiguration::appBuildChanged, record("appBuild")),
            connect(configuration, &QOvaloConfiguration::eventsChanged, record("events")),
            connect(configuration, &QOvaloConfiguration::syncIntervalChanged, record("syncInterval")),
            connect(configuration, &QOvaloConfiguration::batchSizeChanged, record("batchSize")),
            connect(configuration, &QOvaloConfiguration::remoteConfigChanged, record("remoteConfig")),
            connect(configuration, &QOvaloConfiguration::storageTypeChanged, record("storageType")),
        };
        const qsizetype before = deviceEvents();
        // Drops earlier messages, so that the later take() holds only what the construction
        // logged.
        CapturedLog::take();
        m_configurator = std::make_unique<OvaloTrackerConfigurator>(m_collector.host(), QStringLiteral("tok"));
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);

        // Compares the whole sequence: a setter called twice, left out or moved fails here, even
        // if the final values are right.
        QCOMPARE(order, (QStringList{ "server", "token", "platform", "appBuild", "events", "syncInterval",
                                      "batchSize", "remoteConfig", "storageType" }));
        QCOMPARE(configuration->server(), m_collector.host());
        QCOMPARE(configuration->token(), QStringLiteral("tok"));
        QCOMPARE(configuration->platform(), QStringLiteral("app"));
        QCOMPARE(configuration->appBuild(), QStringLiteral(TAVLO_TEST_PROJECT_VERSION));
        QCOMPARE(configuration->events(), (QStringList{ "MouseButtonRelease", "Quit" }));
        QCOMPARE(m_configurator->events(), configuration->events());
        QCOMPARE(configuration->syncInterval(), 5);
        QCOMPARE(configuration->batchSize(), 100);
        QVERIFY(configuration->remoteConfig());
        QCOMPARE(configuration->storageType(), QString());
        // The filter keeps only messages that begin with Start or Enable; the session has to be
        // started before tracking is reported as on.
        QCOMPARE(CapturedLog::take(QString()).filter(QRegularExpression("^(Start|Enable)")),
                 (QStringList{ "Start a tracking session", "Enable tracking: true" }));
        QVERIFY(QOvaloTracker().isEnabled());
        QTRY_COMPARE(deviceEvents(), before + 1);

        // Tracking is already on, so a second request must not log another change.
        m_configurator->enableTracking(true);
        QVERIFY(CapturedLog::take(QStringLiteral("Enable")).isEmpty());
    }

    void reports()
    {
        m_configurator = std::make_unique<OvaloTrackerConfigurator>(m_collector.host(), QStringLiteral("tok"));
        CapturedLog::take();
        m_configurator->transition(QStringLiteral("ComponentSelectionPage"));
        m_configurator->componentSelected(QStringLiteral("comp.a"));
        m_configurator->componentSelected(QStringLiteral("comp.b"));
        m_configurator->interaction(QStringLiteral("opt"), QStringLiteral("selected"), 0, QString());
        // The value 0 is written out as "value: 0" and not dropped as if it were missing.
        QCOMPARE(CapturedLog::take(QStringLiteral("Tracking")),
                 (QStringList{ "Tracking transition ComponentSelectionPage", "Tracking component comp.a",
                               "Tracking component comp.b", "Tracking interaction opt key: selected value: 0" }));

        QTRY_COMPARE(views(QStringLiteral("ComponentSelectionPage")), 1);
        for (const char *name : { "comp.a", "comp.b" }) {
            QTRY_COMPARE(clicks(QLatin1String(name)).size(), 1);
            const CollectedEvent click = clicks(QLatin1String(name)).first();
            QCOMPARE(click.data("event_click").value("category").toString(), QString());
            // Selecting a component arrives as the key "selected" with the value 1, though the
            // caller passed only a name. The interaction below passes its own 0 through.
            QCOMPARE(click.data("context_data"), (QJsonObject{ { "key", "selected" }, { "val", 1 } }));
        }
        QTRY_COMPARE(clicks(QStringLiteral("opt")).size(), 1);
        QCOMPARE(clicks(QStringLiteral("opt")).first().data("context_data"),
                 (QJsonObject{ { "key", "selected" }, { "val", 0 } }));
    }

    void silentWhileOff()
    {
        m_configurator = std::make_unique<OvaloTrackerConfigurator>(m_collector.host(), QStringLiteral("tok"));
        m_configurator->enableTracking(false);
        QVERIFY(CapturedLog::take().contains(QStringLiteral("Enable tracking: false")));
        QVERIFY(!QOvaloTracker().isEnabled());
        // These three names are used nowhere else, so a single arrival under one of them would
        // come from here.
        m_configurator->transition(QStringLiteral("HiddenPage"));
        m_configurator->componentSelected(QStringLiteral("hidden.component"));
        m_configurator->interaction(QStringLiteral("hiddenOption"), QStringLiteral("selected"), 1, QString());
        QCOMPARE(CapturedLog::take(QStringLiteral("Tracking")), QStringList());

        const qsizetype before = deviceEvents();
        m_configurator->enableTracking(true);
        // This view is the marker for the checks below: once it has arrived, zero counts for the
        // hidden names mean that the calls made while off were dropped, not merely held back until
        // tracking was on.
        m_configurator->transition(QStringLiteral("LaterPage"));
        QTRY_COMPARE(deviceEvents(), before + 1);
        QTRY_COMPARE(views(QStringLiteral("LaterPage")), 1);
        QCOMPARE(views(QStringLiteral("HiddenPage")), 0);
        QCOMPARE(clicks(QStringLiteral("hidden.component")).size(), 0);
        QCOMPARE(clicks(QStringLiteral("hiddenOption")).size(), 0);
    }
};

int main(int argc, char *argv[])
{
    // Declared first, so that the folder is removed only after the test and the application are
    // gone. It is set up before the application object exists.
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    QGuiApplication app(argc, argv);
    tst_OvaloTrackerConfigurator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ovalotrackerconfigurator.moc"
