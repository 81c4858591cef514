#include "entrytestutils.h"
#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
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
    void init() { QVERIFY(resetDirectory()); }
    void sampleThroughThePages();
    void cancelDuringFetch();

private:
    struct Run {
        int exitCode = -1;
        qint64 elapsed = 0;
        QString notes;
        QString log;
    };
    Run runSample(const QString &actions, const QStringList &arguments);

    XvfbFixture m_server;
};

void tst_WizardPages::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

tst_WizardPages::Run tst_WizardPages::runSample(const QString &actions, const QStringList &arguments)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QString script = QString::fromLatin1(scControlScript);
    script.replace(QLatin1String("ACTIONS"), actions);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly))
        return Run();
    file.write(script.toUtf8());
    file.close();

    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    wizard.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                 QStringList{ QStringLiteral("--verbose"), QStringLiteral("--script"), scriptPath,
                              QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) }
                     + arguments);
    Run run;
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    run.elapsed = timer.elapsed();
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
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
    const Run run = runSample(QStringLiteral("gui.clickButton(buttons.CommitButton);"),
                              { QStringLiteral("TargetDir=") + target });
    const QString expected = QStringLiteral(
        "welcome Welcome to the Sample SDK Online Installer\n"
        "introduction \n"
        "target %1\n"
        "components\n"
        "licence I accept the license. next false\n"
        "accepted next true\n"
        "ready %1\n").arg(target);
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
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString root = m_dir->filePath(QStringLiteral("slow"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, root, &error), qPrintable(error));
    NginxFixture nginx;
    QVERIFY2(nginx.start(root, QStringLiteral("limit_rate 2k;")), qPrintable(nginx.errorString()));

    const Run run = runSample(QStringLiteral("gui.clickButton(buttons.CommitButton);"
                                             "gui.clickButton(buttons.CancelButton, 1500);"),
                              { QStringLiteral("--set-temp-repository"),
                                nginx.url(QStringLiteral("/")).toString() });
    QCOMPARE(run.notes, "welcome Welcome to the Sample SDK Online Installer\nintroduction \n");
    QVERIFY2(run.exitCode == 3, qPrintable(run.log.right(3000)));
    QVERIFY2(run.elapsed < 30000, qPrintable(QString::number(run.elapsed)));
    QVERIFY2(run.log.contains(QLatin1String("Metadata download canceled.")), qPrintable(run.log.right(3000)));
    QVERIFY2(!run.log.contains(QLatin1String("ERROR: AddressSanitizer")), qPrintable(run.log.right(3000)));
}

QTEST_GUILESS_MAIN(tst_WizardPages)

#include "tst_wizardpages.moc"
