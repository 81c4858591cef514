#include "entrytestutils.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

// Shared by both scripts: note(text) appends a line to NOTES.
const char scPrelude[] = R"(
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function child(name) {
    return gui.findChild(gui.currentPageWidget(), name);
}
function Controller() {}
)";

// The installer: past the welcome page (the introduction page goes on by
// itself), the licence ticked, the defaults kept, Commit, Finish.
const char scInstall[] = R"(
Controller.prototype.WelcomePageCallback = function() {
    note("welcome");
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction");
}
Controller.prototype.TargetDirectoryPageCallback = function() {
    note("target");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    note("licence");
    child("AcceptLicenseCheckBox").checked = true;
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + gui.isButtonEnabled(buttons.CommitButton));
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished " + child("MessageLabel").text);
    gui.clickButton(buttons.FinishButton);
}
)";

// The maintenance tool: keep adding and removing, drop sample.tools.
const char scRemove[] = R"(
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction " + child("PackageManagerRadioButton").checked);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    installer.deselectComponent("sample.tools");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    note("licence");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + gui.isButtonEnabled(buttons.CommitButton));
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished " + child("MessageLabel").text);
    gui.clickButton(buttons.FinishButton);
}
)";

} // namespace

// The sample SDK installed through the installer's wizard and changed
// through the maintenance tool's wizard, under a private X server, each
// driven by a control script.
class tst_WizardInstall : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void installThenRemoveTools();

private:
    struct Run {
        int exitCode = -1;
        QString notes;
        QString log;
    };
    Run runWizard(const QString &program, const char *body, const QStringList &arguments);

    XvfbFixture m_server;
};

void tst_WizardInstall::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

tst_WizardInstall::Run tst_WizardInstall::runWizard(const QString &program, const char *body,
                                                    const QStringList &arguments)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile::remove(notes);
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QString script = QString::fromLatin1(scPrelude) + QString::fromLatin1(body);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Run();
    file.write(script.toUtf8());
    file.close();

    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(program, QStringList{ QStringLiteral("--script"), scriptPath } + arguments);
    Run run;
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
    run.log = QString::fromLocal8Bit(wizard.readAll());
    run.notes = QString::fromUtf8(fileBytes(notes));
    return run;
}

void tst_WizardInstall::installThenRemoveTools()
{
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Run install = runWizard(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), scInstall,
                                  { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                                    QStringLiteral("TargetDir=") + root });
    const QString installed = QStringLiteral(
        "welcome\nintroduction\ntarget\ncomponents\nlicence\nready true\nperform\n"
        "finished Sample SDK has now been installed on your computer.<br><br>"
        "You find your installation in this location on your computer:\n");
    QVERIFY2(install.notes == installed, qPrintable(install.notes + install.log.right(4000)));
    QVERIFY2(install.exitCode == 0, qPrintable(install.log.right(4000)));

    QCOMPARE(fileBytes(root + QLatin1String("/bin/hello")),
             QByteArray("#!/bin/sh\necho 'Hello from the Sample SDK'\n"));
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.0.0")), QByteArray("sample library 1.0.0\n"));
    QVERIFY(QFileInfo(root + QLatin1String("/lib/libsample.so.1")).isSymLink());
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/doc")));
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY(registry.contains("<Name>sample.base</Name>"));
    QVERIFY(registry.contains("<Name>sample.tools</Name>"));

    const Run remove = runWizard(root + QLatin1String("/maintenancetool"), scRemove,
                                 { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
    const QString removed = QStringLiteral(
        "introduction true\ncomponents\nready true\nperform\n"
        "finished Sample SDK has now been installed on your computer.<br><br>"
        "You find your installation in this location on your computer:\n");
    QVERIFY2(remove.notes == removed, qPrintable(remove.notes + remove.log.right(4000)));
    QVERIFY2(remove.exitCode == 0, qPrintable(remove.log.right(4000)));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1")));
    QVERIFY(!QFileInfo(root + QLatin1String("/lib/libsample.so.1")).isSymLink());
    QVERIFY(QFileInfo::exists(root + QLatin1String("/bin/hello")));
    const QByteArray after = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY(after.contains("<Name>sample.base</Name>"));
    QVERIFY2(!after.contains("<Name>sample.tools</Name>"), after.constData());
}

QTEST_GUILESS_MAIN(tst_WizardInstall)

#include "tst_wizardinstall.moc"
