#include "buttonwindow.h"
#include "capturedlog.h"
#include "trackerhome.h"
#include "collectedevents.h"
#include "qovaloconfiguration.h"
#include "qovalotracker.h"

#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <cstring>

namespace {

// The collector's settings: each event is posted at once.
void configure(QOvaloConfiguration *configuration, const QString &server)
{
    configuration->setServer(server);
    configuration->setToken(QStringLiteral("front-token"));
    configuration->setStorageType(QString());
    configuration->setSyncInterval(5);
    configuration->setRemoteConfig(false);
    // No application events are reported by default. A test that wants them sets its own list
    // after this call.
    configuration->setEvents({});
    // An interaction with the category "c" passes, one with another category is filtered, and one
    // without a category passes; calls() checks the three cases.
    configuration->setCategories({ QStringLiteral("c") });
}

// As the first argument it makes main() run exitWhileOnMain() in place of the tests. The
// collector's host must follow as the second one.
const char *const exitMode = "--exit-while-on";

// Returns from main with the tracker on.
int exitWhileOnMain(int argc, char *argv[])
{
    // Declared before the tracker and so destroyed after it: the tracker front goes while the
    // application object still exists.
    QGuiApplication app(argc, argv);
    // The parent process looks for the "Disabling" line in this process's error output, so info
    // messages have to be on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.info=true"));
    QOvaloTracker tracker;
    configure(tracker.configuration(), QString::fromLocal8Bit(argv[2]));
    tracker.configuration()->setEvents({ QStringLiteral("Quit") });
    tracker.setEnabled(true);
    // A tracker that did not switch on would make the run meaningless, so it ends with a code of
    // its own; main() uses 1 for its setup failure.
    if (!tracker.isEnabled())
        return 2;
    tracker.transition(QStringLiteral("Child"));
    // The event loop gets 300 ms to work on the events before the application quits, with the
    // tracker still enabled.
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class tst_QOvaloTracker : public QObject
{
    Q_OBJECT

    CollectorStandIn m_collector;

    // Events of the stand-in, for the session of the last device event.
    QList<CollectedEvent> currentSession(const QString &schema)
    {
        // Until the device event of a new enable has arrived, the last one belongs to the session
        // before. Callers therefore wait for the device event or poll the result.
        const QList<CollectedEvent> devices = collectedEvents(m_collector, QStringLiteral("device"));
        const QString session = devices.isEmpty() ? QString() : devices.last().session;
        QList<CollectedEvent> events;
        for (const CollectedEvent &event : collectedEvents(m_collector, schema)) {
            if (event.session == session)
                events.append(event);
        }
        return events;
    }

    // Counts over all sessions so far, so a test takes the number before an enable and compares
    // with that plus one.
    qsizetype deviceEvents() { return collectedEvents(m_collector, QStringLiteral("device")).size(); }

private slots:
    void initTestCase()
    {
        CapturedLog::install();
        QVERIFY2(m_collector.start(), qPrintable(m_collector.errorString()));
    }

    // Runs before each test function, so the log counts below cover that function alone.
    void init()
    {
        CapturedLog::clear();
    }

    // First, while the singleton is new: every front reaches the same one.
    void beforeAnyEnable()
    {
        QOvaloTracker first;
        QVERIFY(!first.isEnabled());
        QVERIFY(first.configuration());
        {
            QOvaloTracker second;
            QCOMPARE(second.configuration(), first.configuration());
            // Set through the second front and read through the first after the second is gone:
            // the value does not belong to the front that set it.
            second.configuration()->setBatchSize(7);
        }
        QCOMPARE(first.configuration()->batchSize(), 7);
        // Dropped, never queued for a later enable.
        first.transition(QStringLiteral("Early"));
        // Both names are looked for at the end of calls(), after an enable has had the chance to
        // send them.
        first.interaction(QStringLiteral("EarlyClick"), QString());
    }

    void invalidConfigurationStaysOff()
    {
        QOvaloTracker tracker;
        configure(tracker.configuration(), QString());
        tracker.setEnabled(true);
        QVERIFY(!tracker.isEnabled());
        // The attempt is logged even though it fails; the failure and its reason follow as lines
        // of their own.
        QCOMPARE(CapturedLog::count(QStringLiteral("Enabling Brenvo Ovalo Tracker")), 1);
        QCOMPARE(CapturedLog::count(QStringLiteral(
                     "Failed to enabled Brenvo Ovalo Tracker, the configuration is not valid")), 1);
        QCOMPARE(CapturedLog::count(QStringLiteral("Missing server address")), 1);
    }

    void enableAndDisableTwice()
    {
        QOvaloTracker tracker;
        configure(tracker.configuration(), m_collector.host());
        const qsizetype before = deviceEvents();
        tracker.setEnabled(true);
        // A temporary front, gone at the end of the statement. Its destruction must not switch
        // tracking off, which the next line checks.
        QOvaloTracker().setEnabled(true);
        QVERIFY(tracker.isEnabled());
        QTRY_COMPARE(deviceEvents(), before + 1);
        // The second call found the tracker already on and logged nothing. The same holds for the
        // second disable below.
        QCOMPARE(CapturedLog::count(QStringLiteral("Enabling Brenvo Ovalo Tracker")), 1);
        tracker.setEnabled(false);
        QOvaloTracker().setEnabled(false);
        QVERIFY(!tracker.isEnabled());
        QCOMPARE(CapturedLog::count(QStringLiteral("Disabling Brenvo Ovalo Tracker")), 1);
        // A single worker made one device event.
        QTest::qWait(200);
        QCOMPARE(deviceEvents(), before + 1);
    }

    // Five interactions are made and three arrive: "n" has a listed category, "uncategorised" and
    // "stillSent" have none. The other two are filtered and leave a log line each.
    void calls()
    {
        QOvaloTracker tracker;
        configure(tracker.configuration(), m_collector.host());
        tracker.setEnabled(true);
        for (const char *page : { "A", "B", "C" })
            tracker.transition(QString::fromLatin1(page));
        tracker.interaction(QStringLiteral("n"), QStringLiteral("k"), 2.0, QStringLiteral("c"));
        tracker.interaction(QStringLiteral("unlisted"), QStringLiteral("d"));
        tracker.interaction(QStringLiteral("uncategorised"), QString());
        tracker.contextData(QStringLiteral("ck"), QStringLiteral("cv"));
        QString dimension = QStringLiteral("dv");
        tracker.dimensionData(QStringLiteral("dk"), dimension);
        // A change of the configuration takes effect while the tracker is on. With the list empty,
        // "c", which passed above, is filtered too.
        tracker.configuration()->setCategories({});
        tracker.interaction(QStringLiteral("nowFiltered"), QStringLiteral("c"));
        tracker.interaction(QStringLiteral("stillSent"), QString());

        QTRY_COMPARE(currentSession(QStringLiteral("event_click")).size(), 3);
        QTRY_COMPARE(currentSession(QStringLiteral("screen_view")).size(), 3);
        QTRY_COMPARE(currentSession(QStringLiteral("context_dimension")).size(), 1);
        // Two, because the click "n" carries its key and value as context data and the
        // contextData() call sends another.
        QTRY_COMPARE(currentSession(QStringLiteral("context_data")).size(), 2);
        tracker.setEnabled(false);

        // Run in posting order: each view names the one before it.
        QMap<QString, QString> previous;
        for (const CollectedEvent &event : currentSession(QStringLiteral("screen_view"))) {
            const QJsonObject view = event.data(QStringLiteral("screen_view"));
            previous.insert(view.value("object_id").toString(), view.value("previous_id").toString());
        }
        // The map makes the comparison independent of the order of arrival. "A" has no
        // predecessor, so the dropped "Early" view did not become one either.
        QCOMPARE(previous, (QMap<QString, QString>{ { "A", "" }, { "B", "A" }, { "C", "B" } }));

        QMap<QString, CollectedEvent> clicks;
        for (const CollectedEvent &event : currentSession(QStringLiteral("event_click")))
            clicks.insert(event.data(QStringLiteral("event_click")).value("object_id").toString(), event);
        // QMap returns its keys sorted, so the expected names are in alphabetical order, not in
        // the order of the calls.
        QCOMPARE(clicks.keys(), (QStringList{ "n", "stillSent", "uncategorised" }));
        QCOMPARE(clicks.value("n").data("event_click").value("category").toString(), QStringLiteral("c"));
        QCOMPARE(clicks.value("n").data("context_data"),
                 (QJsonObject{ { "key", "k" }, { "val", 2 } }));
        QVERIFY(!clicks.value("uncategorised").has(QStringLiteral("context_data")));
        QCOMPARE(CapturedLog::count(QStringLiteral("category filtered: \"d\"")), 1);
        QCOMPARE(CapturedLog::count(QStringLiteral("category filtered: \"c\"")), 1);

        QCOMPARE(currentSession(QStringLiteral("context_dimension")).first().data("context_dimension"),
                 (QJsonObject{ { "key", "dk" }, { "val", "dv" } }));
        // Nothing from before the first enable.
        for (const CollectedEvent &event : collectedEvents(m_collector)) {
            // Looks at the events of all sessions, since currentSession() would hide one that was
            // sent under another session.
            QVERIFY(event.data("screen_view").value("object_id") != QLatin1String("Early"));
            QVERIFY(event.data("event_click").value("object_id") != QLatin1String("EarlyClick"));
        }
    }

    // Each enable is a new session with its own device event.
    void reenable()
    {
        QOvaloTracker tracker;
        configure(tracker.configuration(), m_collector.host());
        QStringList sessions;
        for (int round = 0; round < 3; ++round) {
            const qsizetype before = deviceEvents();
            tracker.setEnabled(true);
            // The device event must be in before the tracker goes off again; then the last one is
            // known to be this round's.
            QTRY_COMPARE(deviceEvents(), before + 1);
            sessions.append(collectedEvents(m_collector, QStringLiteral("device")).last().session);
            tracker.setEnabled(false);
        }
        QCOMPARE(sessions.size(), 3);
        // A set drops duplicates, so three entries mean three different session ids.
        QCOMPARE(QSet<QString>(sessions.cbegin(), sessions.cend()).size(), 3);
        QVERIFY(!sessions.contains(QString()));
    }

    // The installer's events from a real click, then nothing while off.
    void clickReachesCollector()
    {
        ButtonWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QWindow *window = shown.window.windowHandle();
        const QPoint at = shown.inWindow();

        QOvaloTracker tracker;
        configure(tracker.configuration(), m_collector.host());
        // Replaces the empty list from configure(). A click is a press and a release, and with the
        // release alone listed it gives one event.
        tracker.configuration()->setEvents({ QStringLiteral("MouseButtonRelease"), QStringLiteral("Quit") });
        const qsizetype before = deviceEvents();
        tracker.setEnabled(true);
        // Once the new device event is here, currentSession() refers to this enable.
        QTRY_COMPARE(deviceEvents(), before + 1);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTRY_COMPARE(currentSession(QStringLiteral("qevent")).size(), 1);
        const QJsonObject qevent = currentSession(QStringLiteral("qevent")).first().data("qevent");
        QCOMPARE(qevent.value("type").toString(), QStringLiteral("MouseButtonRelease"));
        QCOMPARE(qevent.value("data").toString(), QStringLiteral("LeftButton"));
        QCOMPARE(qevent.value("object").toString(), QStringLiteral("QMainWindow/main/QPushButton"));
        QCOMPARE(qevent.value("object_name").toString(), QStringLiteral("main"));
        const QPoint global = shown.global();
        // The click is given in window coordinates, while the event reports the position on the
        // screen.
        QCOMPARE(qevent.value("position").toObject(), (QJsonObject{ { "x", global.x() }, { "y", global.y() } }));
        // Counted over all sessions, because the enable below starts a new one and
        // currentSession() would no longer see these events.
        const qsizetype qevents = collectedEvents(m_collector, QStringLiteral("qevent")).size();

        tracker.setEnabled(false);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::qWait(50);
        // The re-enable's device event arrives, so the stand-in was listening.
        tracker.setEnabled(true);
        QTRY_COMPARE(deviceEvents(), before + 2);
        tracker.setEnabled(false);
        QCOMPARE(collectedEvents(m_collector, QStringLiteral("qevent")).size(), qevents);
    }

    // A program that returns from main with tracking on ends cleanly: the
    // tracker is switched off while the application object still exists.
    void exitWhileOn()
    {
        QProcess child;
        // Leaks count here: network objects deleted after Qt's teardown leave
        // the TLS back end's state behind.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:abort_on_error=1"));
        // Built on the system environment, so the child keeps the library paths and platform
        // settings this process runs with.
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(exitMode), m_collector.host() });
        QVERIFY(child.waitForFinished(30000));
        const QByteArray errors = child.readAllStandardError();
        // With abort_on_error an address or leak report ends the child by a signal, which shows
        // here as a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.constData());
        // A report of undefined behaviour may leave the exit code at 0, so the text is searched as
        // well.
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
        QVERIFY2(!errors.contains("No TLS backend"), errors.constData());
        QVERIFY2(errors.contains("Disabling Brenvo Ovalo Tracker"), errors.constData());
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    // Checked before the QApplication is made, since exitWhileOnMain() creates its own application
    // object and a process may have one at a time. The count guards the use of argv[2].
    if (argc > 2 && std::strcmp(argv[1], exitMode) == 0)
        return exitWhileOnMain(argc, argv);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.info=true\nqt.ovalo.debug=true"));
    tst_QOvaloTracker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qovalotracker.moc"
