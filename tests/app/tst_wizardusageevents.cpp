/*
 * Checks which usage events the wizard's feeder sends, using a local collector in place of the
 * statistics server. The test calls the feeder's slots as a wizard would, switches consent on and
 * off, and reads back the events that reached m_collector. The collector keeps its uploads for the
 * whole test, so the counts in wizardEvents() are running totals and its steps depend on their
 * order. isOwnRepository(), which decides by the host of a URL, is tested on its own.
 */
#include "trackerhome.h"
#include "binarymarker.h"
#include "collectedevents.h"
#include "component.h"
#include "packagemanagercore.h"
#include "telemetryconsent.h"
#include "testwizard.h"
#include "wizardusageevents.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

using Tavlo::Component;
using Tavlo::PackageManagerCore;

class tst_WizardUsageEvents : public QObject
{
    Q_OBJECT

    CollectorStandIn m_collector;
    QTemporaryDir m_directory;

    // Counts the collected events of one schema, or only those whose object_id is name. The list
    // is fetched anew on each call, so QTRY_COMPARE can poll this while uploads are still
    // arriving.
    qsizetype count(const QString &schema, const QString &name = QString())
    {
        const QList<CollectedEvent> events = collectedEvents(m_collector, schema);
        return std::count_if(events.cbegin(), events.cend(), [&](const CollectedEvent &event) {
            return name.isEmpty() || event.data(schema).value("object_id").toString() == name;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_collector.start(), qPrintable(m_collector.errorString()));
        QVERIFY(m_directory.isValid());
    }

    // The host itself and its subdomains count as own, whatever the case of the letters. The name
    // in a path or query, as the tail of a longer name without a dot before it, or as the front of
    // another host does not.
    void ownRepository_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        QTest::newRow("the host") << "https://own.example/repository" << true;
        QTest::newRow("a subdomain") << "https://eu.mirrors.own.example/x" << true;
        QTest::newRow("upper case") << "https://OWN.Example/x" << true;
        QTest::newRow("named in the path") << "https://mirror.example/own.example/" << false;
        QTest::newRow("named in the query") << "https://mirror.example/r?from=own.example" << false;
        QTest::newRow("longer name") << "https://notown.example/" << false;
        QTest::newRow("as a prefix") << "https://own.example.attacker.example/" << false;
        QTest::newRow("local file") << "file:///srv/own.example" << false;
    }

    void ownRepository()
    {
        QFETCH(QString, url);
        QFETCH(bool, own);
        QCOMPARE(WizardUsageEvents::isOwnRepository(QUrl(url), { QStringLiteral("own.example") }), own);
    }

    // Nothing without consent, then pages, own components and frames.
    void wizardEvents()
    {
        auto core = std::make_unique<PackageManagerCore>(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
        // The uploads go to the collector through the configured server address. The repository's
        // host, own.example, is what makes sdk.core and sdk.docs own components below.
        TestWizard::configure(core.get(), m_directory.path(),
            QStringLiteral("<UsageStatisticsServer>%1</UsageStatisticsServer>"
                           "<UsageStatisticsToken>feeder-token</UsageStatisticsToken>"
                           "<RemoteRepositories><Repository><Url>https://own.example/sdk</Url>"
                           "</Repository></RemoteRepositories>").arg(m_collector.host()));
        TestWizard::Gui gui(core.get());
        gui.setPage(1, new TestWizard::Page(core.get(), QStringLiteral("IntroductionPage")));
        gui.setPage(2, new TestWizard::Page(core.get(), QStringLiteral("DynamicSurveyPage")));
        gui.setPage(3, new TestWizard::Page(core.get(), QStringLiteral("ReadyForInstallationPage")));
        core->setGuiObject(&gui);
        TelemetryConsent consent(core.get());
        WizardUsageEvents feeder(&consent);

        // Owns the components while the set holds plain pointers. As each is allocated separately,
        // the pointers stay valid when the vector grows.
        std::vector<std::unique_ptr<Component>> components;
        const auto component = [&](const char *name, const char *url) {
            components.push_back(std::make_unique<Component>(core.get()));
            components.back()->setValue(QStringLiteral("Name"), QLatin1String(name));
            components.back()->setRepositoryUrl(QUrl(QLatin1String(url)));
            return components.back().get();
        };
        // Two components come from the own host or a subdomain, the third has that name only in
        // its path, and the null entry must be passed over. One reported selection therefore
        // yields two clicks.
        const QSet<Component *> selected{ component("sdk.core", "https://own.example/sdk"),
                                          component("sdk.docs", "https://cdn.own.example/sdk"),
                                          component("other.tool", "https://mirror.example/own.example/"),
                                          nullptr };

        feeder.currentWizardPageChanged(1);
        feeder.componentsSelected(selected);
        feeder.customInstallFrameSelected(QStringLiteral("frame"), true);
        // That nothing arrives cannot be polled for, so the test gives a wrong upload a fixed time
        // to show up.
        QTest::qWait(200);
        QCOMPARE(m_collector.uploads().size(), 0);

        consent.statisticsCollectionChanged(true);
        QTRY_COMPARE(count(QStringLiteral("device")), 1);
        // -1 stands for no page. The count of 1 also shows that the visit to page 1 before consent
        // was not kept and sent later.
        feeder.currentWizardPageChanged(-1);
        feeder.currentWizardPageChanged(1);
        QTRY_COMPARE(count(QStringLiteral("screen_view"), QStringLiteral("IntroductionPage")), 1);

        // The survey page is not reported, nor is the selection made on it: sdk.core is counted
        // once at the end although it is selected again below. Leaving for page 3 starts a new
        // session, seen as a second device event.
        feeder.currentWizardPageChanged(2);
        feeder.componentsSelected(selected);
        feeder.currentWizardPageChanged(3);
        QTRY_COMPARE(count(QStringLiteral("device")), 2);
        QTRY_COMPARE(count(QStringLiteral("screen_view"), QStringLiteral("ReadyForInstallationPage")), 1);
        QCOMPARE(count(QStringLiteral("screen_view"), QStringLiteral("DynamicSurveyPage")), 0);
        const QList<CollectedEvent> devices = collectedEvents(m_collector, QStringLiteral("device"));
        QVERIFY(devices.at(0).session != devices.at(1).session);

        feeder.componentsSelected(selected);
        feeder.customInstallFrameSelected(QStringLiteral("frame"), true);
        feeder.customInstallFrameSelected(QStringLiteral("frame"), false);
        QTRY_COMPARE(count(QStringLiteral("event_click"), QStringLiteral("frame")), 2);
        // Four clicks in all: sdk.core, sdk.docs, and the frame once selected and once deselected.
        // A click for other.tool or from an earlier selection would raise the total.
        QTRY_COMPARE(count(QStringLiteral("event_click")), 4);
        QCOMPARE(count(QStringLiteral("event_click"), QStringLiteral("sdk.core")), 1);
        QCOMPARE(count(QStringLiteral("event_click"), QStringLiteral("sdk.docs")), 1);
        QList<double> frameValues;
        for (const CollectedEvent &event : collectedEvents(m_collector, QStringLiteral("event_click"))) {
            if (event.data("event_click").value("object_id") == QLatin1String("frame"))
                frameValues.append(event.data("context_data").value("val").toDouble());
        }
        // Sorted so that the check does not depend on the order of arrival: deselecting gives 0,
        // selecting gives 1.
        std::sort(frameValues.begin(), frameValues.end());
        QCOMPARE(frameValues, (QList<double>{ 0.0, 1.0 }));
        for (const CollectorStandIn::Upload &upload : m_collector.uploads()) {
            for (const QJsonObject &event : upload.events)
                QCOMPARE(event.value("tna").toString(), QStringLiteral("feeder-token"));
        }

        // Withdrawn: ordinary pages keep tracking off.
        consent.statisticsCollectionChanged(false);
        // Earlier uploads remain in the collector, so the check after the withdrawal is that their
        // number does not grow.
        const qsizetype before = m_collector.uploads().size();
        feeder.currentWizardPageChanged(1);
        feeder.componentsSelected(selected);
        feeder.customInstallFrameSelected(QStringLiteral("frame"), true);
        QTest::qWait(300);
        QCOMPARE(m_collector.uploads().size(), before);
        // Detaches gui while both objects exist; as the later local, gui is destroyed before core.
        core->setGuiObject(nullptr);
    }
};

int main(int argc, char *argv[])
{
    // Declared first, so the directory is removed only after the application and the test are
    // gone.
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    QApplication app(argc, argv);
    tst_WizardUsageEvents test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizardusageevents.moc"
