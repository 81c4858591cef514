#include "emulation.h"
#include "entrytestutils.h"
#include "longwait.h"
#include "testhttpserver.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtTest/QtTest>

#include <csignal>

using namespace EntryTest;

namespace {

// Later definitions replace those of the shared scripts. The maintenance
// tool in its updater role keeps the updates chosen; the installer stops on
// its component page.
const char scKeepUpdates[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    gui.clickButton(buttons.NextButton);
}
)";
const char scStayOnComponents[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
}
)";

// Commit on the summary; nothing clicks Finish: a signal must close the
// wizard by itself. A failed run's error is answered without a person.
const char scClosing[] = R"(
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready");
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished");
}
)";

// A run that waits for the paused archive gets it whole after this.
constexpr int PauseMs = 25000;

// Cancel clicked on the run page once the paused archive is on its way; the
// finished page notes what the run page's download line says then.
const char scCancelOnRunPage[] = R"(
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready");
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
    gui.clickButton(buttons.CancelButton, 1500);
}
Controller.prototype.FinishedPageCallback = function() {
    var status = gui.findChild(gui.pageWidgetByObjectName("PerformInstallationPage"), "DownloadStatus");
    note("download line [" + status.text + "]");
    note("finished");
    gui.clickButton(buttons.FinishButton);
}
)";

// Commit, and close the finished page: a run refused at its start is
// answered without a person.
const char scFinishing[] = R"(
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready");
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished");
    gui.clickButton(buttons.FinishButton);
}
)";

QString sampleRepository(int version)
{
    return QStringLiteral(TAVLO_SAMPLE_DIR) + (version == 1 ? QLatin1String("/repository")
                                                             : QLatin1String("/repository-v2"));
}

} // namespace

// SIGINT, SIGTERM and SIGHUP sent to the wizard as a child under a private
// X server: on the run page of an install and of an update the run rolls
// back as Cancel would have it, the folder is as before and the exit code
// is 3; on another page the wizard closes with 3. The run is held in its
// download: the repository server stalls the tools' archive.
class tst_WizardInterrupts : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void runPage_data();
    void runPage();
    void closing_data();
    void closing();
    void cancelDuringDownload();
    void headlessBesideWizard();

private:
    struct Wizard {
        QProcess process;
        QString notes;
    };
    enum class Fault { None, StallTools, PauseTools, HoldDescription, BreakTools };
    void serve(int version, const QByteArray &prefix, Fault fault);
    bool start(Wizard *wizard, const QString &program, const QByteArray &body, const QStringList &arguments,
               const char *closing = scClosing);
    bool waitForNote(const Wizard &wizard, const QString &note, const QByteArray &stalledPath = QByteArray());

    XvfbFixture m_display;
    TestHttpServer m_server;
    QSemaphore m_descriptionRequested;
    QSemaphore m_descriptionReleased;
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/wizardinterrupts");
};

void tst_WizardInterrupts::initTestCase()
{
    QString error;
    QVERIFY2(m_display.start(&error), qPrintable(error));
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
    serve(1, "/v1", Fault::StallTools);
    serve(2, "/v2", Fault::StallTools);
    serve(1, "/whole", Fault::None);
    serve(1, "/paused", Fault::PauseTools);
    serve(2, "/held", Fault::HoldDescription);
    serve(1, "/broken", Fault::BreakTools);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// A sample repository under the prefix. The tools' archives may never come
// whole, or come after a long pause, or not be there at all; the
// description may wait until the test releases it (the server answers
// nothing else meanwhile).
void tst_WizardInterrupts::serve(int version, const QByteArray &prefix, Fault fault)
{
    const QString directory = sampleRepository(version);
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray urlPath = prefix + '/' + QDir(directory).relativeFilePath(path).toUtf8();
        const bool tools = urlPath.contains("sample.tools/") && urlPath.endsWith("lib.7z");
        const QByteArray body = fileBytes(path);
        const bool missing = fault == Fault::BreakTools && tools;
        const bool stalled = fault == Fault::StallTools && tools;
        const bool paused = fault == Fault::PauseTools && tools;
        const bool held = fault == Fault::HoldDescription && urlPath.endsWith("/Updates.xml");
        m_server.route(urlPath, [this, body, stalled, paused, held, missing](const TestHttpServer::Request &request) {
            if (held) {
                m_descriptionRequested.release();
                m_descriptionReleased.tryAcquire(1, 30000);
            }
            TestHttpServer::Response response = TestHttpServer::file(request, body);
            if (missing) {
                response.status = 404;
                response.body = "not here\n";
            }
            if (stalled)
                response.stallAfter = 8;
            if (paused) {
                response.pauseAfter = 8;
                response.pauseMs = PauseMs;
            }
            return response;
        });
    }
}

bool tst_WizardInterrupts::start(Wizard *wizard, const QString &program, const QByteArray &body,
                                 const QStringList &arguments, const char *closing)
{
    wizard->notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile::remove(wizard->notes);
    const QString script = m_dir->filePath(QStringLiteral("control.qs"));
    QByteArray text = QByteArray(WizardScripts::Prelude) + body + closing;
    text.replace("NOTES", '"' + wizard->notes.toUtf8() + '"');
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    QProcessEnvironment environment = m_display.environment();
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    QDir().mkpath(m_dir->filePath(QStringLiteral("home")));
    wizard->process.setProcessEnvironment(environment);
    wizard->process.setProcessChannelMode(QProcess::MergedChannels);
    wizard->process.start(program, QStringList{ QStringLiteral("--script"), script, QStringLiteral("--cache-path"),
                                                m_dir->filePath(QStringLiteral("cache")) }
                                       + arguments);
    return wizard->process.waitForStarted();
}

bool tst_WizardInterrupts::waitForNote(const Wizard &wizard, const QString &note, const QByteArray &stalledPath)
{
    QDeadlineTimer deadline(40000);
    while (!deadline.hasExpired() && wizard.process.state() == QProcess::Running) {
        const bool noted = QString::fromUtf8(fileBytes(wizard.notes)).split(QLatin1Char('\n')).contains(note);
        if (noted && (stalledPath.isEmpty() || !m_server.requests(stalledPath).isEmpty()))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void tst_WizardInterrupts::runPage_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("signalNumber");
    // The CTest entries run the installs and the updates apart.
    const QString only = qEnvironmentVariable("TAVLO_TEST_WIZARD_RUN");
    for (bool update : { false, true }) {
        const char *run = update ? "update" : "install";
        if (!only.isEmpty() && only != QLatin1String(run))
            continue;
        QTest::addRow("%s SIGINT", run) << update << SIGINT;
        QTest::addRow("%s SIGTERM", run) << update << SIGTERM;
        QTest::addRow("%s SIGHUP", run) << update << SIGHUP;
    }
}

void tst_WizardInterrupts::runPage()
{
    QFETCH(bool, update);
    QFETCH(int, signalNumber);

    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    QStringList before;
    Wizard wizard;
    if (update) {
        const Outcome installed = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
            { QStringLiteral("install"), QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
              m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--accept-licenses"),
              QStringLiteral("--confirm-command") }, 50000);
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));
        before = entriesBelow(root);
        QVERIFY(start(&wizard, root + QLatin1String("/maintenancetool"),
                      QByteArray(WizardScripts::Remove) + scKeepUpdates,
                      { QStringLiteral("--start-updater"), QStringLiteral("--set-temp-repository"),
                        m_server.url(QStringLiteral("/v2")).toString() }));
    } else {
        QVERIFY(start(&wizard, QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), WizardScripts::Install,
                      { QStringLiteral("--set-temp-repository"), m_server.url(QStringLiteral("/v1")).toString(),
                        QStringLiteral("TargetDir=") + root }));
    }
    const QByteArray stalled = update ? "/v2/sample.tools/1.1.0lib.7z" : "/v1/sample.tools/1.0.0lib.7z";
    m_server.clearRequests();
    const bool onRunPage = waitForNote(wizard, QStringLiteral("perform"), stalled);
    const QString name = QStringLiteral("%1-run-page-%2").arg(update ? QLatin1String("update") : QLatin1String("install"))
                             .arg(signalNumber);
    const QString shot = m_shots + QLatin1Char('/') + name + QLatin1String(".png");
    QVERIFY(m_display.grabScreen(shot));
    QVERIFY2(onRunPage, qPrintable(fileBytes(wizard.notes) + wizard.process.readAll().right(3000)));

    QVERIFY(signalProcess(wizard.process, signalNumber));
    // A second signal while the run rolls back changes nothing.
    QTest::qWait(50);
    signalProcess(wizard.process, signalNumber);
    const bool finished = waitUntilFinished(&wizard.process, 40000);
    const QString log = QString::fromLocal8Bit(wizard.process.readAll());
    QVERIFY2(finished, qPrintable(log.right(3000)));
    QVERIFY2(wizard.process.exitStatus() == QProcess::NormalExit, qPrintable(log.right(3000)));
    QVERIFY2(wizard.process.exitCode() == 3, qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QStringLiteral("Received signal %1, canceling and rolling back.").arg(signalNumber)),
             qPrintable(log.right(3000)));
    const QString shotProblem = WizardScripts::shotProblem(shot);
    QVERIFY2(shotProblem.isEmpty(), qPrintable(shotProblem));

    if (update) {
        // The installation as it was, and the maintenance tool still reads it.
        QCOMPARE(entriesBelow(root), before);
        QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.0.0")), QByteArray("sample library 1.0.0\n"));
        const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
        QVERIFY2(registry.contains("<Version>1.0.0</Version>") && !registry.contains("1.1.0")
                     && !registry.contains("<Pending>"),
                 registry.constData());
        const Outcome listed = runProgram(root + QLatin1String("/maintenancetool"), { QStringLiteral("list") });
        QVERIFY2(listed.out.contains(QLatin1String("name=\"sample.tools\" displayname=\"Sample tools\" version=\"1.0.0\"")),
                 qPrintable(listed.all()));
    } else {
        QVERIFY2(entriesBelow(root).isEmpty(), qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
    }
}

void tst_WizardInterrupts::closing_data()
{
    QTest::addColumn<bool>("afterRun");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("repository");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("component page") << false << SIGTERM << "/v1" << 3;
    QTest::newRow("finished page") << true << SIGHUP << "/whole" << 0;
    QTest::newRow("finished page after a failed run") << true << SIGINT << "/broken" << 1;
}

// On a page before the run the wizard closes at once with 3, and nothing is
// written; after a run it closes as Finish would, with the run's exit code:
// the installation that was made stays, a failed one is rolled back.
void tst_WizardInterrupts::closing()
{
    QFETCH(bool, afterRun);
    QFETCH(int, signalNumber);
    QFETCH(QString, repository);
    QFETCH(int, exitCode);

    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    Wizard wizard;
    QVERIFY(start(&wizard, QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                  QByteArray(WizardScripts::Install) + (afterRun ? "" : scStayOnComponents),
                  { QStringLiteral("--set-temp-repository"), m_server.url(repository).toString(),
                    QStringLiteral("TargetDir=") + root }));
    const QString page = afterRun ? QStringLiteral("finished") : QStringLiteral("components");
    QVERIFY2(waitForNote(wizard, page), qPrintable(fileBytes(wizard.notes)));
    QTest::qWait(300);
    QVERIFY(m_display.grabScreen(m_shots + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                 + QLatin1String(".png")));
    QVERIFY(signalProcess(wizard.process, signalNumber));
    QVERIFY(waitUntilFinished(&wizard.process, 30000));
    const QString log = QString::fromLocal8Bit(wizard.process.readAll());
    QVERIFY2(wizard.process.exitStatus() == QProcess::NormalExit && wizard.process.exitCode() == exitCode,
             qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QStringLiteral("Received signal %1, closing the installer.").arg(signalNumber)),
             qPrintable(log.right(3000)));
    if (!afterRun) {
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(!QString::fromUtf8(fileBytes(wizard.notes)).contains(QLatin1String("perform")));
        return;
    }
    if (exitCode != 0) {
        QVERIFY2(entriesBelow(root).isEmpty(), qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
        return;
    }
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.0.0")), QByteArray("sample library 1.0.0\n"));
    const Outcome listed = runProgram(root + QLatin1String("/maintenancetool"), { QStringLiteral("list") });
    QVERIFY2(listed.out.contains(QLatin1String("name=\"sample.tools\"")), qPrintable(listed.all()));
}

// Cancel on the run page while an archive is on its way stops the transfer
// then and there, as a signal does: the run is over while the server still
// holds the archive back, nothing of it is reported downloaded, and the
// download line does not stay behind.
void tst_WizardInterrupts::cancelDuringDownload()
{
    if (longWaitRunsApart())
        QSKIP("runs as app_tst_wizardinterrupts_beside");
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    // The click waits until the paused archive is on its way, which takes
    // longer where the installer runs slower.
    const QByteArray closing = QByteArray(scCancelOnRunPage)
        .replace("CancelButton, 1500", "CancelButton, " + QByteArray::number(scaledTimeout(1500)));
    Wizard wizard;
    QVERIFY(start(&wizard, QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), WizardScripts::Install,
                  { QStringLiteral("--set-temp-repository"), m_server.url(QStringLiteral("/paused")).toString(),
                    QStringLiteral("TargetDir=") + root }, closing.constData()));
    m_server.clearRequests();
    const QByteArray paused = "/paused/sample.tools/1.0.0lib.7z";
    QVERIFY2(waitForNote(wizard, QStringLiteral("perform"), paused), qPrintable(fileBytes(wizard.notes)));
    const bool finished = waitUntilFinished(&wizard.process, PauseMs + 20000);
    const QString log = QString::fromLocal8Bit(wizard.process.readAll());
    const QString notes = QString::fromUtf8(fileBytes(wizard.notes));
    QVERIFY2(finished, qPrintable(notes + log.right(3000)));
    QVERIFY2(notes.contains(QLatin1String("finished")), qPrintable(notes + log.right(3000)));
    if (wizard.process.exitCode() != 3) {
        // The failure's message is cut short: the run's own log goes first.
        qInfo("exit code %d; notes:\n%s\nthe run's log:\n%s", wizard.process.exitCode(), qPrintable(notes),
              fileBytes(root + QLatin1String("/InstallationLog.txt")).constData());
    }
    QVERIFY2(wizard.process.exitCode() == 3, qPrintable(log.right(3000)));
    QVERIFY2(!log.contains(QLatin1String("Archive \"1.0.0lib.7z\" downloaded for component Sample tools")),
             qPrintable(log.right(3000)));
    QVERIFY2(notes.contains(QLatin1String("download line []")), qPrintable(notes));
    QVERIFY2(entriesBelow(root).isEmpty(), qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
}

// A maintenance tool's wizard beside headless runs of the same installation.
// While the wizard changes the installation (its update held in a download)
// a listing goes ahead and a removal is refused with one reason. While the
// wizard only looks (its description held), both go ahead; the wizard, whose
// view of the installation is then stale, is refused when it starts to
// change it, and the removal's result stays.
void tst_WizardInterrupts::headlessBesideWizard()
{
    if (longWaitRunsApart())
        QSKIP("runs as app_tst_wizardinterrupts_beside");
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString tool = root + QLatin1String("/maintenancetool");
    const QStringList cache{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) };
    const Outcome installed = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        QStringList{ QStringLiteral("install"), QStringLiteral("--root"), root, QStringLiteral("--accept-licenses"),
                     QStringLiteral("--confirm-command") } + cache, 50000);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));
    const QStringList removal = QStringList{ QStringLiteral("remove"), QStringLiteral("sample.tools"),
                                             QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") }
        + cache;
    const QString listed = QStringLiteral("name=\"sample.tools\"");

    {
        Wizard changing;
        QVERIFY(start(&changing, tool, QByteArray(WizardScripts::Remove) + scKeepUpdates,
                      { QStringLiteral("--start-updater"), QStringLiteral("--set-temp-repository"),
                        m_server.url(QStringLiteral("/v2")).toString() }));
        m_server.clearRequests();
        QVERIFY2(waitForNote(changing, QStringLiteral("perform"), "/v2/sample.tools/1.1.0lib.7z"),
                 qPrintable(fileBytes(changing.notes) + changing.process.readAll().right(3000)));
        const Outcome list = runProgram(tool, QStringList{ QStringLiteral("list") } + cache);
        QVERIFY2(list.exitCode == 0 && list.out.contains(listed), qPrintable(list.all()));
        const Outcome refused = runProgram(tool, removal, 50000);
        QVERIFY2(refused.exitCode == 1, qPrintable(refused.all()));
        QVERIFY2(refused.all().contains(QStringLiteral("Another run of maintenancetool is changing the installation in %1.")
                                            .arg(root)),
                 qPrintable(refused.all()));
        QVERIFY2(!refused.all().contains(QLatin1String("Cannot obtain the lock")), qPrintable(refused.all()));
        QVERIFY(signalProcess(changing.process, SIGTERM));
        QVERIFY(waitUntilFinished(&changing.process, 40000));
        QCOMPARE(changing.process.exitCode(), 3);
    }

    Wizard looking;
    QVERIFY(start(&looking, tool, QByteArray(WizardScripts::Remove) + scKeepUpdates,
                  { QStringLiteral("--start-updater"), QStringLiteral("--set-temp-repository"),
                    m_server.url(QStringLiteral("/held")).toString() }, scFinishing));
    QVERIFY(m_descriptionRequested.tryAcquire(1, 30000));
    const Outcome list = runProgram(tool, QStringList{ QStringLiteral("list") } + cache);
    // From the wizard's temporary folder the single-instance check sees the
    // wizard; from another one the removal goes ahead.
    const Outcome sameTemp = runProgram(tool, removal, 50000);
    QProcess removing;
    QProcessEnvironment elsewhere = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("othertmp"))));
    elsewhere.insert(QStringLiteral("TMPDIR"), m_dir->filePath(QStringLiteral("othertmp")));
    removing.setProcessEnvironment(elsewhere);
    removing.setProcessChannelMode(QProcess::MergedChannels);
    removing.start(tool, removal);
    const bool removedInTime = waitUntilFinished(&removing, 50000);
    const QString removed = QString::fromLocal8Bit(removing.readAll());
    m_descriptionReleased.release();
    QVERIFY2(list.exitCode == 0 && list.out.contains(listed), qPrintable(list.all()));
    TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
    QVERIFY2(sameTemp.exitCode == 1
                 && sameTemp.all().contains(QLatin1String("Another maintenancetool instance is already running.")),
             qPrintable(sameTemp.all()));
    QVERIFY2(removedInTime && removing.exitCode() == 0, qPrintable(removed.right(3000)));
    const bool finished = waitUntilFinished(&looking.process, 40000);
    const QString log = QString::fromLocal8Bit(looking.process.readAll());
    QVERIFY2(finished, qPrintable(fileBytes(looking.notes) + log.right(3000)));
    // The wizard writes its log into the installation as it ends.
    const QString installationLog = QString::fromUtf8(fileBytes(root + QLatin1String("/InstallationLog.txt")));
    QVERIFY2(installationLog.contains(QStringLiteral("Another run of maintenancetool changed the installation in "
                                                     "%1 after this one had read it.").arg(root)),
             qPrintable(fileBytes(looking.notes) + installationLog.right(3000)));
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY2(!registry.contains("sample.tools") && !registry.contains("1.1.0"), registry.constData());
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1.1.0")));
    const Outcome after = runProgram(tool, QStringList{ QStringLiteral("list") } + cache);
    QVERIFY2(after.exitCode == 0 && !after.out.contains(listed), qPrintable(after.all()));
}

int main(int argc, char *argv[])
{
    int grabbed = 0;
    if (XvfbFixture::grabMode(argc, argv, &grabbed))
        return grabbed;
    QCoreApplication app(argc, argv);
    tst_WizardInterrupts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizardinterrupts.moc"
