#include "collectedevents.h"
#include "configuredinstaller.h"
#include "entrytestutils.h"
#include "nginxfixture.h"
#include "productpageform.h"
#include "repositorybuilder.h"
#include "xvfbfixture.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <functional>

using namespace EntryTest;

namespace {

// The own component brings a page with the product selection; the script's
// page is what scripts add, so it is never reported.
const char scComponentScript[] = R"(
function Component() {
    var products = gui.findChild(component.userInterface("ProductPage"), "Products");
    products.addItem("first", "p", "SDK", "Sample SDK", "The whole kit");
    installer.addWizardPage(component, "ProductPage", Tavlo.ComponentSelection);
}
)";

// WELCOME runs on each visit of the welcome page (visits counts them),
// TARGET on each visit of the target page. A page's callback runs before
// the usage events hear of the page, so the product frame is ticked on the
// summary and unticked on the run page, both with tracking on.
const char scControlScript[] = R"(
var visits = 0;
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function child(name) {
    return gui.findChild(gui.currentPageWidget(), name);
}
// Waits until the test has seen what it waits for reach the collector.
function waitFor(path) {
    var end = Date.now() + 30000;
    while (!installer.fileExists(path) && Date.now() < end) {}
}
function products() {
    return gui.findChild(gui.pageWidgetByObjectName("DynamicProductPage"), "Products");
}
// Connected after the usage events: the finished page has been reported
// when the script waits here. The tracker sends from a thread of its own;
// the test lets the wizard end once what should reach the collector has.
function Controller() {
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    installer.currentPageChanged.connect(function() {
        if (gui.currentPageWidget().objectName !== "FinishedPage")
            return;
        note("finished");
        var end = Date.now() + 30000;
        while (!installer.fileExists(GO) && Date.now() < end) {}
        gui.clickButton(buttons.FinishButton);
    });
}
Controller.prototype.WelcomePageCallback = function() {
    visits += 1;
    note("welcome " + visits);
    WELCOME
}
Controller.prototype.TargetDirectoryPageCallback = function() {
    note("target");
    TARGET
}
// Runs before the usage events hear of the script's page, which ends the
// session: disabling drops what the tracker's thread has not taken yet.
Controller.prototype.DynamicProductPageCallback = function() {
    note("products");
    PRODUCTS
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + products().selectItem("p"));
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform " + products().selectItem("p"));
}
)";

TestSupport::RepositoryPackage package(const QString &name)
{
    TestSupport::RepositoryPackage result;
    result.name = name;
    result.displayName = name;
    result.isDefault = true;
    result.archives.first().files = { { name + QStringLiteral(".txt"), name.toUtf8() + '\n' } };
    return result;
}

// Each session's screen views in their previous_id chain, "|" between
// sessions in the order of their device events. Arrival order proves
// nothing: the tracker may send on several connections at once.
QStringList sessionViews(const CollectorStandIn &collector, QString *broken)
{
    QStringList sessions;
    const QList<CollectedEvent> events = collectedEvents(collector);
    for (const CollectedEvent &event : events) {
        if (event.has(QStringLiteral("device")) && !sessions.contains(event.session))
            sessions.append(event.session);
    }
    broken->clear();
    QStringList result;
    for (const QString &session : sessions) {
        QList<std::pair<QString, QString>> edges; // previous_id, object_id
        for (const CollectedEvent &event : events) {
            if (event.session != session || !event.has(QStringLiteral("screen_view")))
                continue;
            const QJsonObject view = event.data(QStringLiteral("screen_view"));
            edges.append({ view.value(QLatin1String("previous_id")).toString(),
                           view.value(QLatin1String("object_id")).toString() });
        }
        if (!result.isEmpty())
            result << QStringLiteral("|");
        // A page seen twice makes a fork; the chain is the walk that uses
        // every view.
        QList<bool> used(edges.size(), false);
        QStringList walk;
        std::function<bool(const QString &)> extend = [&](const QString &from) {
            if (walk.size() == edges.size())
                return true;
            for (qsizetype i = 0; i < edges.size(); ++i) {
                if (used.at(i) || edges.at(i).first != from)
                    continue;
                used[i] = true;
                walk << edges.at(i).second;
                if (extend(edges.at(i).second))
                    return true;
                walk.removeLast();
                used[i] = false;
            }
            return false;
        };
        if (!extend(QString()))
            *broken = QStringLiteral("no chain through the views of session ") + session;
        result << walk;
    }
    for (const CollectedEvent &event : events) {
        if (!sessions.contains(event.session))
            *broken = QStringLiteral("an event in a session without a device event");
    }
    return result;
}

// The clicks as "name value", by their time stamps (arrival order for
// equal ones).
QStringList clicks(const CollectorStandIn &collector)
{
    QList<std::pair<qint64, QString>> stamped;
    for (const CollectorStandIn::Upload &upload : collector.uploads()) {
        for (qsizetype i = 0; i < upload.events.size(); ++i) {
            const QJsonArray contexts = upload.envelopes.value(i).value(QLatin1String("data")).toArray();
            QString name;
            double value = -1;
            for (const QJsonValue &context : contexts) {
                const QString schema = context[QLatin1String("schema")].toString().section(QLatin1Char('/'), 1, 1);
                const QJsonObject data = context[QLatin1String("data")].toObject();
                if (schema == QLatin1String("event_click"))
                    name = data.value(QLatin1String("object_id")).toString();
                else if (schema == QLatin1String("context_data"))
                    value = data.value(QLatin1String("val")).toDouble();
            }
            if (!name.isEmpty()) {
                stamped.append({ upload.events.at(i).value(QLatin1String("dtm")).toString().toLongLong(),
                                 name + QLatin1Char(' ') + QString::number(value) });
            }
        }
    }
    std::stable_sort(stamped.begin(), stamped.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList result;
    for (const auto &click : stamped)
        result << click.second;
    return result;
}

} // namespace

// The installer's wizard under a private X server against the collector
// stand-in: with consent given on the welcome page its pages, own
// components and product frames reach the collector; refused or withdrawn,
// nothing (more) does.
class tst_ConsentWizard : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void runs_data();
    void runs();

private:
    XvfbFixture m_server;
    NginxFixture m_nginx;
    QTemporaryDir m_shared;
    QString m_local;
    QString m_installer;
    std::unique_ptr<CollectorStandIn> m_collector;
};

void tst_ConsentWizard::initTestCase()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY(m_shared.isValid());

    // Own: served by the host of a default repository. The second default
    // repository is a local folder, which has no host and is nobody's own.
    TestSupport::RepositorySpec own;
    own.packages = { withProductPage(package(QStringLiteral("own.forms")), scComponentScript),
                     package(QStringLiteral("own.base")) };
    const QString www = m_shared.filePath(QStringLiteral("www"));
    QVERIFY2(TestSupport::RepositoryBuilder::write(own, www + QStringLiteral("/own"), &error), qPrintable(error));
    TestSupport::RepositorySpec other;
    other.packages = { package(QStringLiteral("other.tool")) };
    const QString local = m_shared.filePath(QStringLiteral("local"));
    QVERIFY2(TestSupport::RepositoryBuilder::write(other, local, &error), qPrintable(error));
    QVERIFY2(m_nginx.start(www), qPrintable(m_nginx.errorString()));

    m_local = local;
}

// A stand-in of its own per run, so that what it holds is that run's, and
// an installer that names it.
void tst_ConsentWizard::init()
{
    QVERIFY(resetDirectory());
    m_collector = std::make_unique<CollectorStandIn>();
    QVERIFY2(m_collector->start(), qPrintable(m_collector->errorString()));

    const QByteArray config = QStringLiteral(
        "<?xml version=\"1.0\"?><Installer><Name>Consent</Name><Version>1.0.0</Version>"
        "<Title>Consent</Title><UsageStatisticsServer>%1</UsageStatisticsServer>"
        "<UsageStatisticsToken>wizard-token</UsageStatisticsToken><RemoteRepositories>"
        "<Repository><Url>%2</Url></Repository><Repository><Url>%3</Url></Repository>"
        "</RemoteRepositories></Installer>")
        .arg(m_collector->host(), m_nginx.url(QStringLiteral("/own")).toString(),
             QUrl::fromLocalFile(m_local).toString()).toUtf8();
    QString error;
    m_installer = makeConfiguredInstaller(m_dir->path(), QStringLiteral("consent-installer"),
                                          { { QStringLiteral("config.xml"), config } }, &error);
    QVERIFY2(!m_installer.isEmpty(), qPrintable(error));
}

void tst_ConsentWizard::runs_data()
{
    QTest::addColumn<QString>("welcome");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("views");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("stored");

    const QString next = QStringLiteral("gui.clickButton(buttons.NextButton);");
    const QString commit = QStringLiteral("gui.clickButton(buttons.CommitButton);");
    const QString enable = QStringLiteral("child('enableStatisticRadioButton').click();");
    const QString disable = QStringLiteral("child('disableStatisticRadioButton').click();");
    const QString installed = QStringLiteral("target\nproducts\ncomponents\nready true\nperform true\nfinished\n");

    // The first session ends at the script's page, whose leaving starts
    // the second. The welcome page itself was shown before the consent.
    QTest::newRow("consent")
        << enable + QStringLiteral("note('shot'); gui.clickButton(buttons.CommitButton, 1500);") << next
        << "welcome 1\nshot\n" + installed
        << QStringList{ "IntroductionPage", "TargetDirectoryPage", "|", "ComponentSelectionPage",
                        "ReadyForInstallationPage", "PerformInstallationPage", "FinishedPage" }
        << QStringList{ "own.base 1", "own.forms 1", "p 1", "p 0" } << "DetailedUsageStatistics";
    QTest::newRow("refusal") << disable + commit << next << "welcome 1\n" + installed << QStringList()
                             << QStringList() << "UsageStatisticsDisabled";
    // Back from the target page leads to the welcome page again, where the
    // consent is withdrawn.
    QTest::newRow("withdrawal")
        << QStringLiteral("if (visits == 1) { ") + enable + QStringLiteral(" } else { ") + disable
               + QStringLiteral(" } ") + commit
        << QStringLiteral("if (visits == 1) gui.clickButton(buttons.BackButton); else ") + next
        << "welcome 1\ntarget\nwelcome 2\n" + installed
        << QStringList{ "IntroductionPage", "TargetDirectoryPage", "IntroductionPage", "WelcomePage" }
        << QStringList() << "UsageStatisticsDisabled";
}

void tst_ConsentWizard::runs()
{
    QFETCH(QString, welcome);
    QFETCH(QString, target);
    QFETCH(QString, notes);
    QFETCH(QStringList, views);
    QFETCH(QStringList, clicks);
    QFETCH(QString, stored);

    const QString notesPath = m_dir->filePath(QStringLiteral("notes.txt"));
    QString script = QString::fromLatin1(scControlScript);
    script.replace(QLatin1String("WELCOME"), welcome);
    script.replace(QLatin1String("TARGET"), target);
    // Two sessions: the first has arrived before it ends.
    const bool twoSessions = views.contains(QStringLiteral("|"));
    script.replace(QLatin1String("PRODUCTS"), twoSessions ? QStringLiteral("waitFor(SEEN);") : QString());
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notesPath + QLatin1Char('"'));
    const QString goPath = m_dir->filePath(QStringLiteral("go"));
    script.replace(QLatin1String("GO"), QLatin1Char('"') + goPath + QLatin1Char('"'));
    const QString seenPath = m_dir->filePath(QStringLiteral("seen"));
    script.replace(QLatin1String("SEEN"), QLatin1Char('"') + seenPath + QLatin1Char('"'));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();

    // The tracker's configuration is the installer's own resource.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.remove(QStringLiteral("QT_OVALO_CONFIG"));
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    const QString targetDir = m_dir->filePath(QStringLiteral("target"));
    wizard.start(m_installer, { QStringLiteral("--script"), scriptPath,
                                QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                                QStringLiteral("TargetDir=") + targetDir });
    if (notes.contains(QLatin1String("shot\n"))) {
        // The script waits before it leaves the welcome page: the screen
        // shows the choice made.
        QDeadlineTimer deadline(30000);
        while (!fileBytes(notesPath).contains("shot\n") && !deadline.hasExpired())
            QTest::qWait(50);
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        m_server.grabScreen(shots + QStringLiteral("/consentwizard-welcome.png"));
    }
    if (twoSessions) {
        const QStringList first = views.mid(0, views.indexOf(QStringLiteral("|")));
        QString broken;
        QDeadlineTimer deadline(30000);
        while (sessionViews(*m_collector, &broken).mid(0, first.size()) != first && !deadline.hasExpired())
            QTest::qWait(50);
        QFile seen(seenPath);
        QVERIFY(seen.open(QIODevice::WriteOnly));
    }
    // On the finished page, once every expected event has arrived, and a
    // little more for any that should not, the wizard may end.
    QDeadlineTimer finished(90000);
    while (!fileBytes(notesPath).contains("finished\n") && wizard.state() == QProcess::Running
           && !finished.hasExpired())
        QTest::qWait(50);
    QString broken;
    for (QDeadlineTimer arrived(20000); sessionViews(*m_collector, &broken) != views && !arrived.hasExpired();)
        QTest::qWait(50);
    QCOMPARE(sessionViews(*m_collector, &broken).join(QLatin1Char(' ')), views.join(QLatin1Char(' ')));
    for (QDeadlineTimer arrived(20000); ::clicks(*m_collector).size() < clicks.size() && !arrived.hasExpired();)
        QTest::qWait(50);
    QTest::qWait(1000);
    QFile go(goPath);
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    const QString log = QString::fromLocal8Bit(wizard.readAll());
    QVERIFY2(wizard.exitStatus() == QProcess::NormalExit && wizard.exitCode() == 0, qPrintable(log.right(4000)));
    QCOMPARE(QString::fromUtf8(fileBytes(notesPath)), notes);
    QCOMPARE(fileBytes(targetDir + QStringLiteral("/other.tool.txt")), QByteArray("other.tool\n"));

    QCOMPARE(sessionViews(*m_collector, &broken).join(QLatin1Char(' ')), views.join(QLatin1Char(' ')));
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    // The components come in the set's order; the frame was ticked on one
    // page and unticked on the next.
    const QStringList received = ::clicks(*m_collector);
    QStringList components = received.filter(QRegularExpression(QStringLiteral("^own\\.")));
    std::sort(components.begin(), components.end());
    QCOMPARE((components + received.filter(QRegularExpression(QStringLiteral("^p ")))).join(QLatin1Char(',')),
             clicks.join(QLatin1Char(',')));
    QCOMPARE(received.size(), clicks.size());
    for (const CollectorStandIn::Upload &upload : m_collector->uploads()) {
        for (const QJsonObject &event : upload.events)
            QCOMPARE(event.value(QLatin1String("tna")).toString(), QStringLiteral("wizard-token"));
    }

    const QSettings settings(home + QStringLiteral("/.config/BrenvoProject/UserFeedback.BrenvoTools.conf"),
                             QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("UserFeedback/StatisticsCollectionMode")).toString(), stored);
    if (views.isEmpty()) {
        // Never consented: no tracker ever started.
        QCOMPARE(m_collector->uploads().size(), 0);
        for (const QString &entry : entriesBelow(home)) {
            QVERIFY2(!entry.endsWith(QLatin1String("OvaloTrackerGlobal.conf"))
                         && !entry.endsWith(QLatin1String("qtovalo.ini")),
                     qPrintable(entry));
        }
    }
}

// The second client that grabs the whole screen of the private server.
int main(int argc, char *argv[])
{
    int grabbed = 0;
    if (XvfbFixture::grabMode(argc, argv, &grabbed))
        return grabbed;
    QCoreApplication app(argc, argv);
    tst_ConsentWizard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_consentwizard.moc"
