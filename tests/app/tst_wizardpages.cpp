/*
 * Runs installers as child processes and compares what their wizard pages showed, what they logged
 * and how they exited with fixed expectations. The wizard tests go through runSample, which fills
 * in the control script, starts the program on the private X server and hands back exit code,
 * duration, notes and log. The script appends to a notes file as the pages come up, so their order
 * can be compared as one string. The two mirror tests build an installer around a port where
 * nothing listens, and one of them uses runProgram with no window. initTestCase has to start the X
 * server before a wizard can run.
 */
#include "configuredinstaller.h"
#include "entrytestutils.h"
#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

// Notes what the pages show, one line per page, and walks on; NOTES is
// the notes file, ACTIONS what the welcome page does. The introduction page
// goes on by itself.
const char scControlScript[] = R"(
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function child(name) {
    return gui.findChild(gui.currentPageWidget(), name);
}
function Controller() {}
Controller.prototype.WelcomePageCallback = function() {
    note("welcome " + child("WelcomeLabel").text);
    ACTIONS
}
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction " + child("MessageLabel").text);
}
Controller.prototype.TargetDirectoryPageCallback = function() {
    note("target " + child("TargetDirectoryLineEdit").text);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    note("licence " + child("AcceptLicenseLabel").text + " next "
         + gui.isButtonEnabled(buttons.NextButton));
    child("AcceptLicenseCheckBox").checked = true;
    note("accepted next " + gui.isButtonEnabled(buttons.NextButton));
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + installer.value("TargetDir"));
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CancelButton);
}
)";

} // namespace

// The sample installer's first pages under a private X server, driven by
// a control script as a user would go through them.
class tst_WizardPages : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each test function and skips the function if the check fails. The
    // notes file, cache and home have the same names in every test, so they must not carry over.
    void init() { QVERIFY(resetDirectory()); }
    void sampleThroughThePages();
    void cancelDuringFetch();
    void mirrorAfterDeadRepository();
    void mirrorOptionHeadless();

private:
    // What one wizard run left behind. The defaults double as the result of a run that never
    // started: exit code -1 and empty notes.
    struct Run {
        int exitCode = -1;
        qint64 elapsed = 0;
        QString notes;
        QString log;
    };
    QString makeMirroredInstaller(const QString &mirror);
    Run runSample(const QString &actions, const QStringList &arguments,
                  const QString &program = QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"));

    // The X server, not a web server: the tests that need HTTP start an nginx of their own.
    XvfbFixture m_server;
};

void tst_WizardPages::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

// Writes the script, runs the program to its end and collects the results. It checks nothing
// itself, so a run that went wrong has to be caught by the caller's comparisons.
tst_WizardPages::Run tst_WizardPages::runSample(const QString &actions, const QStringList &arguments,
                                                const QString &program)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QString script = QString::fromLatin1(scControlScript);
    // ACTIONS goes in first, so a NOTES inside the caller's actions would be replaced as well. The
    // added quotes make the path a string literal in the script.
    script.replace(QLatin1String("ACTIONS"), actions);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    QFile file(scriptPath);
    // The default Run has empty notes, which match no caller's expected text, so the test fails
    // there.
    if (!file.open(QIODevice::WriteOnly))
        return Run();
    file.write(script.toUtf8());
    file.close();

    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // Starts from the X server's environment, so that the child opens its windows on the private
    // display; HOME then points into the test's directory.
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    wizard.start(program,
                 QStringList{ QStringLiteral("--verbose"), QStringLiteral("--script"), scriptPath,
                              QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) }
                     + arguments);
    Run run;
    // A wizard still open after 60 s is killed. The wait that follows collects the killed process,
    // so that its exit status and output are final when read; after an ordinary end it returns at
    // once.
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    run.elapsed = timer.elapsed();
    // A crash or the kill above gives -1, which cannot be mistaken for the 3 of a canceled run.
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
    // All of standard output comes before all of standard error, so the order of lines across the
    // two is not the order in which they were written.
    run.log = QString::fromLocal8Bit(wizard.readAllStandardOutput() + wizard.readAllStandardError());
    run.notes = QString::fromUtf8(fileBytes(notes));
    return run;
}

// Welcome, the introduction page in passing, target directory (given as a
// value), component selection
// and the licence, then Cancel on the summary page with the question
// answered by the script.
void tst_WizardPages::sampleThroughThePages()
{
    const QString target = m_dir->filePath(QStringLiteral("Sample SDK target"));
    // The spaces in the target's name also check that the value passes whole from the command line
    // to the page and to the installer's TargetDir.
    const Run run = runSample(QStringLiteral("gui.clickButton(buttons.CommitButton);"),
                              { QStringLiteral("TargetDir=") + target });
    // The introduction line ends in a space because the page's message is empty. The licence lines
    // show Next disabled until the box is checked. One arg() call fills both places marked %1.
    const QString expected = QStringLiteral(
        "welcome Welcome to the Sample SDK Online Installer\n"
        "introduction \n"
        "target %1\n"
        "components\n"
        "licence I accept the license. next false\n"
        "accepted next true\n"
        "ready %1\n").arg(target);
    // Printed first because QCOMPARE leaves the function on a mismatch and shows only the two
    // values, not the wizard's log.
    if (run.notes != expected)
        qWarning().noquote() << run.log.right(4000);
    QCOMPARE(run.notes, expected);
    QVERIFY2(run.log.contains(QLatin1String("cancelInstallation : Sample SDK Installer Question : "
                                            "Do you want to quit the installer application?")),
             qPrintable(run.log.right(3000)));
    QVERIFY2(run.log.contains(QLatin1String("Automatic answer for \"cancelInstallation\": \"Yes\"")),
             qPrintable(run.log.right(3000)));
    QCOMPARE(run.exitCode, 3);
    // Nothing was installed.
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/components.xml")));
}

// Cancel while the introduction page fetches from a slow server: the
// window closes at once and the run ends as canceled.
void tst_WizardPages::cancelDuringFetch()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    // A description of 100 KiB at 2 KiB/s keeps the fetch busy for about a
    // minute.
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("sample.base");
    package.displayName = package.name;
    package.description = QString(100 * 1024, QLatin1Char('x'));
    package.archives.clear();
    // With its archives cleared, the package leaves the long description as the bulk of what the
    // repository holds.
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString root = m_dir->filePath(QStringLiteral("slow"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, root, &error), qPrintable(error));
    NginxFixture nginx;
    QVERIFY2(nginx.start(root, QStringLiteral("limit_rate 2k;")), qPrintable(nginx.errorString()));

    // The first click leaves the welcome page and starts the fetch. The second is delayed by 1500
    // ms, so that Cancel arrives while the introduction page is still fetching.
    const Run run = runSample(QStringLiteral("gui.clickButton(buttons.CommitButton);"
                                             "gui.clickButton(buttons.CancelButton, 1500);"),
                              { QStringLiteral("--set-temp-repository"),
                                nginx.url(QStringLiteral("/")).toString() });
    // No target line may follow: the wizard must not get past the introduction page.
    QCOMPARE(run.notes, "welcome Welcome to the Sample SDK Online Installer\nintroduction \n");
    QVERIFY2(run.exitCode == 3, qPrintable(run.log.right(3000)));
    // 100 KiB at 2 KiB/s take about 50 s, so ending below 30 s shows that the transfer was cut off
    // rather than waited for.
    QVERIFY2(run.elapsed < 30000, qPrintable(QString::number(run.elapsed)));
    QVERIFY2(run.log.contains(QLatin1String("Metadata download canceled.")), qPrintable(run.log.right(3000)));
    // Matters in a build with AddressSanitizer, which reports to standard error, part of this log:
    // canceling must not leave the fetch touching freed memory.
    QVERIFY2(!run.log.contains(QLatin1String("ERROR: AddressSanitizer")), qPrintable(run.log.right(3000)));
}

// An installer whose only repository is a closed 127.0.0.1 port, with a
// dead mirror and the given one on its list.
QString tst_WizardPages::makeMirroredInstaller(const QString &mirror)
{
    // Listening without a port number lets the system choose a free one. Closing the socket again
    // leaves a port that refuses connections at once, so the tests need not wait for a timeout.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return QString();
    // Read before close(), after which serverPort() returns 0.
    const quint16 deadPort = closed.serverPort();
    closed.close();

    const QByteArray config = QStringLiteral(
        "<?xml version=\"1.0\"?><Installer><Name>Mirrored</Name><Version>1.0.0</Version>"
        "<Title>Mirrored Installer</Title><RemoteRepositories><Repository>"
        "<Url>http://127.0.0.1:%1/repo</Url></Repository></RemoteRepositories>"
        "</Installer>").arg(deadPort).toUtf8();
    // The first arg() fills %1 with the dead port, the second %2 with the given mirror. The
    // organization names are what the script later looks for in the choices.
    const QByteArray mirrors = QStringLiteral(
        R"({"Local": {"Loopback": [{"Organization": "Dead", "Address": "http://127.0.0.1:%1"},
                                   {"Organization": "Nginx", "Address": "%2"}]}})").arg(deadPort).arg(mirror).toUtf8();
    QString error;
    return makeConfiguredInstaller(m_dir->path(), QStringLiteral("mirrored-installer"),
                                   { { QStringLiteral("config.xml"), config },
                                     { QStringLiteral("mirrors.json"), mirrors } }, &error);
}

// An installer whose repository does not answer offers its mirrors; the
// script picks the one nginx serves, and the wizard goes on through it.
void tst_WizardPages::mirrorAfterDeadRepository()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    // A default component, so that the script can press Next on the component page without
    // choosing anything.
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("mirrored.base");
    package.displayName = package.name;
    package.isDefault = true;
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString served = m_dir->filePath(QStringLiteral("served"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, served + QStringLiteral("/sdk/repo"), &error),
             qPrintable(error));
    NginxFixture nginx;
    QVERIFY2(nginx.start(served), qPrintable(nginx.errorString()));
    const QString mirror = nginx.url(QStringLiteral("/sdk")).toString();

    const QString installer = makeMirroredInstaller(mirror);
    QVERIFY(!installer.isEmpty());
    const QString target = m_dir->filePath(QStringLiteral("target"));

    // The handler is connected before the click that leaves the welcome page, since the failure it
    // waits for comes from the fetch after that. Children without a text are passed over, and only
    // a label starting with "Nginx " is clicked, so the dead mirror stays unchosen.
    const QString pick = QStringLiteral(
        "installer.metadataDownloadFailed.connect(function() {"
        "    note('mirrors');"
        "    var widget = gui.findChild(gui.pageById(0x1000), 'MirrorSelectionWidget');"
        "    var choices = gui.findChildren(widget, '');"
        "    for (var i = 0; i < choices.length; ++i) {"
        "        if (choices[i].text && String(choices[i].text).indexOf('Nginx ') === 0)"
        "            choices[i].click();"
        "    }"
        "    gui.clickButton(buttons.NextButton);"
        "});"
        "gui.clickButton(buttons.CommitButton);");
    const Run run = runSample(pick, { QStringLiteral("TargetDir=") + target }, installer);
    // "mirrors" comes between the introduction and the target page, so the choice was offered
    // after the failed fetch and before the wizard went on. There is no licence line, unlike in
    // the sample's run.
    const QString expected = QStringLiteral(
        "welcome Welcome to the Mirrored Online Installer\n"
        "introduction \n"
        "mirrors\n"
        "target %1\n"
        "components\n"
        "ready %1\n").arg(target);
    if (run.notes != expected)
        qWarning().noquote() << run.log.right(4000);
    QCOMPARE(run.notes, expected);
    // Reaching the later pages is not enough: the log must name the address nginx serves.
    QVERIFY2(run.log.contains(QLatin1String("Using mirror ") + mirror), qPrintable(run.log.right(3000)));
    QCOMPARE(run.exitCode, 3);
}

// --mirror does headless what the choice in the wizard does.
void tst_WizardPages::mirrorOptionHeadless()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("mirrored.base");
    package.displayName = package.name;
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString served = m_dir->filePath(QStringLiteral("served"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, served + QStringLiteral("/sdk/repo"), &error),
             qPrintable(error));
    NginxFixture nginx;
    QVERIFY2(nginx.start(served), qPrintable(nginx.errorString()));
    // The nginx address is kept off the installer's own mirror list, so only the --mirror option
    // can lead to the package.
    const QString installer = makeMirroredInstaller(QStringLiteral("http://127.0.0.1:1"));
    QVERIFY(!installer.isEmpty());

    const QStringList search{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                              QStringLiteral("search"), QStringLiteral("mirrored") };
    // The plain search goes first, before the mirrored one could leave anything in the cache they
    // share. Its failure shows that the package cannot be found without the option.
    const Outcome direct = runProgram(installer, search);
    QVERIFY2(direct.exitCode != 0 && !direct.all().contains(QLatin1String("mirrored.base")),
             qPrintable(direct.all()));
    const Outcome mirrored = runProgram(installer, QStringList{ QStringLiteral("--mirror"),
                                                                nginx.url(QStringLiteral("/sdk")).toString() }
                                                       + search);
    QVERIFY2(mirrored.exitCode == 0 && mirrored.all().contains(QLatin1String("mirrored.base")),
             qPrintable(mirrored.all()));
    // A word that is no URL must be refused with its own message, not pass for a mirror that
    // failed to answer.
    const Outcome invalid = runProgram(installer, QStringList{ QStringLiteral("--mirror"), QStringLiteral("nowhere") }
                                                      + search);
    QVERIFY2(invalid.exitCode != 0 && invalid.all().contains(QLatin1String("Invalid mirror address: nowhere")),
             qPrintable(invalid.all()));
}

// The test itself needs no display, only a QCoreApplication; the windows belong to the child
// processes.
QTEST_GUILESS_MAIN(tst_WizardPages)

#include "tst_wizardpages.moc"
