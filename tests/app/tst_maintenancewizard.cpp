#include "hostilerepositoryfixture.h"
#include "privatetmpfs.h"
#include "testhttpserver.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

using namespace EntryTest;
using TestSupport::RepositoryPackage;

namespace {

// What this file's scripts share, after the prelude. recorded(name): how
// often the record on disk names the component, as another program sees
// it. closeRun(runs, shot): Restart from the first finished page; on the
// second the picture and Finish. copyKeptLog(copy): copies the log that
// the finished page names to copy, and notes it.
const char scHelpers[] = R"(
function recorded(name) {
    var result = installer.execute("/bin/grep", ["-c", "<Name>" + name + "</Name>",
                                                 installer.value("TargetDir") + "/components.xml"]);
    return result[0].replace(/\s/g, "");
}
function closeRun(runs, shot) {
    if (runs == 1) {
        gui.clickButton(buttons.CommitButton);
    } else {
        shoot(shot);
        gui.clickButton(buttons.FinishButton);
    }
}
function copyKeptLog(copy) {
    var named = /kept in (.*)\.$/.exec(child("MessageLabel").text);
    note("kept " + (named ? named[1] : "nothing"));
    if (named)
        installer.execute("/bin/cp", [named[1], copy]);
}
)";

// Last: every callback first notes "size <callback> WIDTHxHEIGHT", the
// window's size as the X server has it (the largest window the program
// shows), once the page is laid out and painted.
const char scSizes[] = R"(
function windowSize() {
    var page = gui.currentPageWidget();
    page.hide();
    page.show();
    page.repaint();
    var listing = installer.execute(SIZETOOL, ["-display", installer.environmentVariable("DISPLAY"), "-root",
                                               "-children"])[0];
    var largest = "none", area = 0, found, pattern = /(\d+)x(\d+)[+-]\d+[+-]\d+/g;
    while ((found = pattern.exec(listing)) !== null) {
        if (found[1] * found[2] > area) {
            area = found[1] * found[2];
            largest = found[1] + "x" + found[2];
        }
    }
    return largest;
}
Object.keys(Controller.prototype).forEach(function(name) {
    var callback = Controller.prototype[name];
    Controller.prototype[name] = function() {
        note("size " + name + " " + windowSize());
        return callback.apply(this, arguments);
    };
});
)";

// After the installer's scripts: ex.core ticked on the component page.
const char scInstallCore[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    installer.selectComponent("ex.core");
    shoot("small-install-components");
    gui.clickButton(buttons.NextButton);
}
)";

// After the shared scripts, whose definitions these replace. Two runs of the
// maintenance wizard, the second after Restart: the first adds ex.tools, the
// second removes ex.core, which ex.tools depends on. On each finished page
// the record on disk is noted as another program sees it.
const char scTwoRuns[] = R"(
var runs = 0;
Controller.prototype.IntroductionPageCallback = function() {
    runs += 1;
    note("introduction " + runs);
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components " + runs);
    if (runs == 1) {
        installer.selectComponent("ex.tools");
        note("along [" + child("RemovalNoteLabel").text + "] " + child("RemovalNoteLabel").visible);
    } else {
        installer.deselectComponent("ex.core");
        note("along [" + child("RemovalNoteLabel").text + "] " + child("RemovalNoteLabel").visible);
        shoot("components-removal");
    }
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished " + runs + ": core " + recorded("ex.core") + ", tools " + recorded("ex.tools"));
    closeRun(runs, "restart-finished");
}
)";

// The updater's component page with what it lists and what it says of the
// repository that was not read; then Cancel.
const char scUpdates[] = R"(
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction");
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components [" + child("RepositoryFailuresLabel").text + "] "
         + child("RepositoryFailuresLabel").visible);
    shoot("updates-unread-repository");
    gui.clickButton(buttons.CancelButton);
}
)";

// After the shared scripts: the installer's run fails; on its finished page
// the kept log it names is copied aside, as a user would open it then.
const char scFailedInstall[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    installer.selectComponent("ex.core");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.FinishedPageCallback = function() {
    copyKeptLog(COPY);
    shoot("install-failed-finished");
    gui.clickButton(buttons.FinishButton);
}
)";

// After the shared scripts: on the installer's component page ex.tools is
// ticked and ex.core, which it needs, unticked; the page's note and, on
// the finished page, what the record on disk holds.
const char scDependencyUnticked[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    installer.selectComponent("ex.tools");
    installer.deselectComponent("ex.core");
    note("components [" + child("InstallationNoteLabel").text + "] " + child("InstallationNoteLabel").visible);
    shoot("components-installation-note");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished: core " + recorded("ex.core") + ", tools " + recorded("ex.tools"));
    gui.clickButton(buttons.FinishButton);
}
)";

// The updater, twice: the first run is canceled on the run page, then
// Restart; the second updates. Each finished page's title and message.
const char scUpdateAfterCancel[] = R"(
var runs = 0;
function plain(text) {
    return text.replace(/<[^>]*>/g, "");
}
Controller.prototype.IntroductionPageCallback = function() {
    runs += 1;
    note("introduction " + runs);
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components " + runs);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform " + runs + " [" + child("DownloadStatus").text + "]");
    if (runs == 1)
        gui.clickButton(buttons.CancelButton);
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished " + runs + " [" + plain(gui.currentPageWidget().title) + "] " + child("MessageLabel").text);
    closeRun(runs, "update-after-restart");
}
)";

// After the shared scripts: the installation fills its volume before the
// maintenance tool is written; the box is answered and the kept log that
// the finished page names copied aside.
const char scToolDoesNotFit[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    installer.setMessageBoxAutomaticAnswer("WriteError", QMessageBox.Ok);
    installer.setMessageBoxAutomaticAnswer("installationError", QMessageBox.Ok);
    installer.selectComponent("large");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.FinishedPageCallback = function() {
    copyKeptLog(COPY);
    gui.clickButton(buttons.FinishButton);
}
)";

} // namespace

// The wizards of the installer and of its maintenance tool, as a user starts
// them, under a private X server and driven by a control script.
class tst_MaintenanceWizard : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void restartAfterChange();
    void unreadRepositoryNamed();
    void keptLogWholeOnFinishedPage();
    void untickedDependencyNamed();
    void updateAfterCanceledUpdate();
    void toolThatDoesNotFitNamedPlainly();
    void smallScreen();

private:
    WizardScripts::Run runWizard(const QString &program, const char *body,
                                 const QStringList &arguments = {}, const XvfbFixture *server = nullptr);
    // The repository holds "Example core" and "Example tools", which
    // depends on it.
    bool writeCoreAndTools();
    // ex.core 1.0.0 installed into root from the repository, which then
    // offers 2.0.0, whose core.txt reads "core 2": empty, or what failed.
    QString installCoreWithUpdate(const QString &root);

    XvfbFixture m_server;
    XvfbFixture m_smallScreen; // 800x600
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/maintenancewizard");
};

void tst_MaintenanceWizard::initTestCase()
{
    const QString error = makeInstaller();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString serverError;
    QVERIFY2(m_server.start(&serverError), qPrintable(serverError));
    QVERIFY2(m_smallScreen.start(&serverError, QStringLiteral("800x600x24")), qPrintable(serverError));
    QVERIFY2(!WizardScripts::shotTool().isEmpty(), "no grab tool: scripts/install-deps installs it");
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
}

WizardScripts::Run tst_MaintenanceWizard::runWizard(const QString &program, const char *body,
                                                   const QStringList &arguments, const XvfbFixture *server)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile::remove(notes);
    QString script = QString::fromLatin1(WizardScripts::Prelude) + QString::fromLatin1(scHelpers)
        + QString::fromLatin1(body);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    if (!writeFile(scriptPath, script.toUtf8()))
        return WizardScripts::Run();

    QProcess wizard;
    wizard.setProcessEnvironment((server ? server : &m_server)->environment());
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(program, QStringList{ QStringLiteral("--script"), scriptPath, QStringLiteral("--cache-path"),
                                       m_dir->filePath(QStringLiteral("cache")), QStringLiteral("ShotDir=") + m_shots,
                                       QStringLiteral("ShotTool=") + WizardScripts::shotTool() } + arguments);
    WizardScripts::Run run;
    if (!wizard.waitForFinished(50000))
        wizard.kill();
    wizard.waitForFinished();
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
    run.log = QString::fromLocal8Bit(wizard.readAll());
    run.notes = QString::fromUtf8(fileBytes(notes));
    return run;
}

bool tst_MaintenanceWizard::writeCoreAndTools()
{
    RepositoryPackage core = package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "core" } });
    core.displayName = QStringLiteral("Example core");
    RepositoryPackage tools = package(QStringLiteral("ex.tools"), { { QStringLiteral("tools.txt"), "tools" } });
    tools.displayName = QStringLiteral("Example tools");
    tools.dependencies = QStringList{ QStringLiteral("ex.core") };
    return writeRepository({ core, tools });
}

QString tst_MaintenanceWizard::installCoreWithUpdate(const QString &root)
{
    RepositoryPackage core = package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "core" } });
    if (!writeRepository({ core }))
        return QStringLiteral("cannot write the repository");
    const Outcome installed = install(m_installer, root, { QStringLiteral("ex.core") });
    if (installed.exitCode != 0)
        return installed.all().right(3000);
    core.version = QStringLiteral("2.0.0");
    core.archives.first().files = { { QStringLiteral("core.txt"), "core 2" } };
    return writeRepository({ core }) ? QString() : QStringLiteral("cannot write the updated repository");
}

// A finished run has its record on disk before the finished page shows, and
// the run after Restart starts from it instead of taking it for another
// run's change: it knows ex.tools, just added, and names it as going along
// with ex.core.
void tst_MaintenanceWizard::restartAfterChange()
{
    QVERIFY(writeCoreAndTools());
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const Outcome installed = install(m_installer, root, { QStringLiteral("ex.core") });
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all().right(3000)));

    const QByteArray body = QByteArray(WizardScripts::Remove) + WizardScripts::Closing + scTwoRuns;
    const WizardScripts::Run run = runWizard(root + QLatin1String("/maintenancetool"), body.constData());
    const QString expected = QStringLiteral(
        "introduction 1\ncomponents 1\nalong [] false\nready true\nperform\nfinished 1: core 1, tools 1\n"
        "introduction 2\ncomponents 2\n"
        "along [\"Example tools\" is removed too: it depends on \"Example core\".] true\n"
        "shot components-removal 0\nready true\nperform\nfinished 2: core 0, tools 0\n"
        "shot restart-finished 0\n");
    QVERIFY2(run.notes == expected, qPrintable(run.notes + QLatin1String("\n--\n") + run.log.right(4000)));
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.right(4000)));
    QVERIFY2(!run.log.contains(QLatin1String("after this one had read it")), qPrintable(run.log.right(4000)));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/core.txt")));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/tools.txt")));
    for (const QString &shot : { QStringLiteral("components-removal"), QStringLiteral("restart-finished") }) {
        const QString problem = WizardScripts::shotProblem(m_shots + QLatin1Char('/') + shot + QLatin1String(".png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

// One repository answers with an update, another cannot be read: the
// headless check and the updater's component page name it, with why.
void tst_MaintenanceWizard::unreadRepositoryNamed()
{
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const QString error = installCoreWithUpdate(root);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString missing = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("missing"))).toString();
    const QString named = QStringLiteral("Cannot read the repository ") + missing + QStringLiteral(": ");
    const QString tool = root + QLatin1String("/maintenancetool");
    const Outcome checked = runProgram(tool, { QStringLiteral("check-updates"), QStringLiteral("--add-repository"),
                                               missing, QStringLiteral("--cache-path"),
                                               m_dir->filePath(QStringLiteral("cache")) }, 50000);
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.all().right(3000)));
    QVERIFY2(checked.all().contains(named), qPrintable(checked.all().right(3000)));
    QVERIFY2(checked.all().contains(QLatin1String("2.0.0")), qPrintable(checked.all().right(3000)));

    const WizardScripts::Run run = runWizard(tool, scUpdates, { QStringLiteral("--start-updater"),
                                                                QStringLiteral("--add-repository"), missing });
    QVERIFY2(run.notes.startsWith(QLatin1String("introduction\ncomponents [") + named)
                 && run.notes.contains(QLatin1String("] true\nshot updates-unread-repository 0\n")),
             qPrintable(run.notes + QLatin1String("\n--\n") + run.log.right(4000)));
    const QString problem = WizardScripts::shotProblem(m_shots + QLatin1String("/updates-unread-repository.png"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A failed installation names its kept log on the finished page: the file
// then holds the run's lines up to its failure, and leaving the page keeps
// them.
void tst_MaintenanceWizard::keptLogWholeOnFinishedPage()
{
    QVERIFY(writeRepository({ package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "core" } }) }));
    // The description lists an archive that is not there: the run fails.
    const QDir component(m_repository + QLatin1String("/ex.core"));
    int removed = 0;
    for (const QString &name : component.entryList(QDir::Files)) {
        if (!name.contains(QLatin1String("meta")) && QFile::remove(component.filePath(name)))
            ++removed;
    }
    QVERIFY(removed > 0);

    const QString copy = m_dir->filePath(QStringLiteral("kept-on-page.txt"));
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    QByteArray body = QByteArray(WizardScripts::Install) + WizardScripts::Closing + scFailedInstall;
    body.replace("COPY", '"' + copy.toUtf8() + '"');
    const WizardScripts::Run run = runWizard(m_installer, body.constData(),
                                             { QStringLiteral("TargetDir=") + root });
    const QString context = run.notes + QLatin1String("\n--\n") + run.log.right(4000);
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("kept (/\\S+)\n")).match(run.notes);
    QVERIFY2(named.hasMatch(), qPrintable(context));
    const QByteArray onPage = fileBytes(copy);
    // What the run logged up to its end: why it failed and the roll-back.
    QVERIFY2(onPage.contains("installationError : Error : Cannot open file ")
                 && onPage.contains("1.0.0content.7z") && onPage.contains("Installation aborted!"),
             onPage.right(3000).constData());
    QVERIFY2(fileBytes(named.captured(1)).startsWith(onPage), qPrintable(context));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/core.txt")));
    QFile::remove(named.captured(1));
    const QString problem = WizardScripts::shotProblem(m_shots + QLatin1String("/install-failed-finished.png"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The installer's component page names ex.core, unticked, as installed
// all the same for ex.tools, ticked, which depends on it; the run then
// installs both.
void tst_MaintenanceWizard::untickedDependencyNamed()
{
    QVERIFY(writeCoreAndTools());
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const QByteArray body = QByteArray(WizardScripts::Install) + WizardScripts::Closing + scDependencyUnticked;
    const WizardScripts::Run run = runWizard(m_installer, body.constData(), { QStringLiteral("TargetDir=") + root });
    const QString context = run.notes + QLatin1String("\n--\n") + run.log.right(4000);
    QVERIFY2(run.notes.contains(QLatin1String(
                 "components [\"Example core\" is installed anyway: \"Example tools\" depends on it.] true\n"
                 "shot components-installation-note 0\n")), qPrintable(context));
    QVERIFY2(run.notes.contains(QLatin1String("finished: core 1, tools 1\n")), qPrintable(context));
    QVERIFY2(run.exitCode == 0, qPrintable(context));
    QCOMPARE(fileBytes(root + QLatin1String("/core.txt")), QByteArray("core"));
    const QString problem = WizardScripts::shotProblem(m_shots + QLatin1String("/components-installation-note.png"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// An update canceled on the run page, Restart, and an update that goes
// through: the second finished page tells the second run alone.
void tst_MaintenanceWizard::updateAfterCanceledUpdate()
{
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const QString error = installCoreWithUpdate(root);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The repository over HTTP; its archives stall halfway until the second
    // run asks for the description: Cancel meets the first run however fast
    // the machine, the second gets them whole.
    TestHttpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const auto descriptions = std::make_shared<std::atomic<int>>(0);
    QDirIterator files(m_repository, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray name = QDir(m_repository).relativeFilePath(path).toUtf8();
        const QByteArray body = fileBytes(path);
        const bool archive = name.endsWith(".7z") && !name.contains("meta");
        server.route("/repository/" + name, [body, archive, name, descriptions](const TestHttpServer::Request &request) {
            if (name == "Updates.xml")
                ++*descriptions;
            TestHttpServer::Response response = TestHttpServer::file(request, body);
            if (archive && *descriptions < 2)
                response.stallAfter = response.body.size() / 2;
            return response;
        });
    }
    const WizardScripts::Run run = runWizard(root + QLatin1String("/maintenancetool"), scUpdateAfterCancel,
                                             { QStringLiteral("--start-updater"), QStringLiteral("--set-temp-repository"),
                                               server.url(QStringLiteral("/repository")).toString() });
    const QString expected = QStringLiteral(
        "introduction 1\ncomponents 1\nperform 1 []\n"
        "finished 1 [Hostile installation was unsuccessful.] "
        "Hostile installation was not complete or was interrupted by some reason.\n"
        "introduction 2\ncomponents 2\nperform 2 []\n"
        "finished 2 [Finished] Hostile has now been updated on your computer.<br><br>"
        "You find your installation in this location on your computer:\n"
        "shot update-after-restart 0\n");
    if (run.notes != expected) {
        // For the failure below: what the server was asked, the run's log.
        for (const TestHttpServer::Request &request : server.requests())
            qInfo("asked for %s", request.target.constData());
        qInfo("%s", fileBytes(root + QLatin1String("/InstallationLog.txt")).right(6000).constData());
    }
    QVERIFY2(run.notes == expected, qPrintable(run.notes + QLatin1String("\n--\n") + run.log.right(4000)));
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.right(4000)));
    QCOMPARE(fileBytes(root + QLatin1String("/core.txt")), QByteArray("core 2"));
    const QString problem = WizardScripts::shotProblem(m_shots + QLatin1String("/update-after-restart.png"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The payload fits its volume, the maintenance tool does not: the wizard's
// run fails, and its log names the file that could not be written in
// plain quotes, once.
void tst_MaintenanceWizard::toolThatDoesNotFitNamedPlainly()
{
    const qint64 tool = QFileInfo(m_installer).size();
    const PrivateTmpfs volume(m_dir->filePath(QStringLiteral("volume")),
                              QString::number((tool + 4 * 1024 * 1024) / 1024) + QLatin1Char('k'));
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNot()));
    // Room for the payload with half a tool to spare; the space check
    // believes the declared size. Bytes that pack quickly, with no run of
    // zeros a sparse write could skip.
    const QByteArray noise(int(4 * 1024 * 1024 + tool / 2), 'n');
    QVERIFY(writeRepository({ package(QStringLiteral("large"), { { QStringLiteral("large.bin"), noise } }) },
                            QByteArray("UncompressedSize=\"") + QByteArray::number(noise.size()) + '"',
                            QByteArray("UncompressedSize=\"1024\"")));

    const QString copy = m_dir->filePath(QStringLiteral("kept-on-page.txt"));
    const QString root = volume.path() + QLatin1String("/Hostile");
    QByteArray body = QByteArray(WizardScripts::Install) + WizardScripts::Closing + scToolDoesNotFit;
    body.replace("COPY", '"' + copy.toUtf8() + '"');
    const WizardScripts::Run run = runWizard(m_installer, body.constData(), { QStringLiteral("TargetDir=") + root });
    const QString context = run.notes + QLatin1String("\n--\n") + run.log.right(4000);
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("kept (/\\S+)\n")).match(run.notes);
    QVERIFY2(named.hasMatch(), qPrintable(context));
    const QString kept = QString::fromUtf8(fileBytes(copy));
    QFile::remove(named.captured(1));
    const QString toolLines = kept.split(QLatin1Char('\n')).filter(QLatin1String("Maintenance Tool")).join(u'\n');
    QVERIFY2(toolLines.contains(QLatin1String("Error writing Maintenance Tool: Copy failed: Cannot write "
                                              "\"maintenancetool.new\"")), qPrintable(toolLines + context));
    QVERIFY2(!toolLines.contains(QLatin1String("\\\"")), qPrintable(toolLines));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/large.bin")));
}

// On an 800x600 screen neither wizard grows past the screen, on any page:
// the maintenance tool's component list, whose columns want more, scrolls
// sideways instead, also after Restart.
void tst_MaintenanceWizard::smallScreen()
{
    const QString sizeTool = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    QVERIFY2(!sizeTool.isEmpty(), "no xwininfo: scripts/install-deps installs x11-utils");
    RepositoryPackage core = package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "core" } });
    core.displayName = QStringLiteral("Example core libraries, headers and documentation");
    RepositoryPackage tools = package(QStringLiteral("ex.tools"), { { QStringLiteral("tools.txt"), "tools" } });
    tools.displayName = QStringLiteral("Example tools for building, testing and debugging");
    tools.dependencies = QStringList{ QStringLiteral("ex.core") };
    QVERIFY(writeRepository({ core, tools }));

    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const auto script = [&sizeTool](QByteArray body) {
        body += scSizes;
        // Pictures of their own, beside those of the large screen.
        body.replace("shoot(\"", "shoot(\"small-").replace("small-small-", "small-");
        body.replace("\"restart-finished\"", "\"small-restart-finished\"");
        return body.replace("SIZETOOL", '"' + sizeTool.toUtf8() + '"');
    };
    const WizardScripts::Run installed = runWizard(m_installer,
        script(QByteArray(WizardScripts::Install) + WizardScripts::Closing + scInstallCore).constData(),
        { QStringLiteral("TargetDir=") + root }, &m_smallScreen);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.notes + QLatin1String("\n--\n") + installed.log.right(4000)));
    const WizardScripts::Run maintained = runWizard(root + QLatin1String("/maintenancetool"),
        script(QByteArray(WizardScripts::Remove) + WizardScripts::Closing + scTwoRuns).constData(), {},
        &m_smallScreen);
    QVERIFY2(maintained.exitCode == 0, qPrintable(maintained.notes + QLatin1String("\n--\n") + maintained.log.right(4000)));

    for (const WizardScripts::Run &run : { installed, maintained }) {
        const QString context = run.notes + QLatin1String("\n--\n") + run.log.right(2000);
        const QRegularExpression size(QStringLiteral("^size (\\w+) (\\d+)x(\\d+)$"), QRegularExpression::MultilineOption);
        int pages = 0;
        for (auto it = size.globalMatch(run.notes); it.hasNext(); ++pages) {
            const QRegularExpressionMatch page = it.next();
            QVERIFY2(page.captured(2).toInt() <= 800 && page.captured(3).toInt() <= 600,
                     qPrintable(page.captured(0) + QLatin1String(" is larger than the screen\n") + context));
        }
        QVERIFY2(pages >= 4, qPrintable(context));
    }
    // The component page after Restart, and the summary.
    QVERIFY2(maintained.notes.count(QLatin1String("size ComponentSelectionPageCallback")) == 2,
             qPrintable(maintained.notes));
    for (const QString &shot : { QStringLiteral("small-install-components"), QStringLiteral("small-components-removal"),
                                 QStringLiteral("small-restart-finished") }) {
        const QString problem = WizardScripts::shotProblem(m_shots + QLatin1Char('/') + shot + QLatin1String(".png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

QTEST_GUILESS_MAIN(tst_MaintenanceWizard)

#include "tst_maintenancewizard.moc"
