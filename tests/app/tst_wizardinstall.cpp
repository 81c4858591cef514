/*
 * Runs the sample installer and then the maintenance tool it leaves behind, each steered by a
 * control script on a private X server. runWizard() starts one program and returns its exit code,
 * its output and the notes the script wrote; the test compares those notes with the expected
 * course and then looks at the files on disk. The second run works on what the first installed, so
 * both belong to one test and their order matters.
 */
#include "entrytestutils.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

using namespace EntryTest;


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
    using Run = WizardScripts::Run;
    Run runWizard(const QString &program, const char *body, const QStringList &arguments);

    // Started once and kept as long as the test object, so both wizards run on the same server.
    XvfbFixture m_server;
    // The finished pages as the scripts saw them, for a person to look at.
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/wizardinstall");
};

void tst_WizardInstall::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(!WizardScripts::shotTool().isEmpty(), "no grab tool: scripts/install-deps installs it");
    // Old pictures are removed first, so a picture found later must come from this run. Removing a
    // folder that does not exist counts as success.
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
}

// If the script cannot be written, an empty Run is returned; its empty notes then fail the
// caller's comparison.
tst_WizardInstall::Run tst_WizardInstall::runWizard(const QString &program, const char *body,
                                                    const QStringList &arguments)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    // Both runs use the same notes file, and the second must not see the lines of the first.
    QFile::remove(notes);
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    if (!WizardScripts::write(scriptPath, body, notes))
        return Run();

    // A home folder inside the fixture keeps the wizard away from the settings of the user who
    // runs the test.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(program, QStringList{ QStringLiteral("--script"), scriptPath,
                                       QStringLiteral("ShotDir=") + m_shots,
                                       QStringLiteral("ShotTool=") + WizardScripts::shotTool() }
                     + arguments);
    Run run;
    // A wizard stuck on a page is killed after 60 seconds. The second wait lets the killed process
    // end before its result is read.
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    // After a crash or a kill the exit code means nothing, so -1 stands in for it and cannot pass
    // for success.
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
    run.log = QString::fromLocal8Bit(wizard.readAll());
    run.notes = QString::fromUtf8(fileBytes(notes));
    return run;
}

void tst_WizardInstall::installThenRemoveTools()
{
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Run install = runWizard(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), WizardScripts::Install,
                                  { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                                    QStringLiteral("TargetDir=") + root });
    // One entry per page in the order visited; the message of the finished page contains a line
    // break and takes two lines. The whole text is compared, so a page that is skipped, repeated
    // or added fails the test.
    const QString installed = QStringLiteral(
        "welcome\nintroduction\ntarget\ncomponents\nlicence\nready true\nperform\n"
        "finished Sample SDK has now been installed on your computer.<br><br>"
        "You find your installation in this location on your computer:\n"
        "shot install-finished 0\n");
    QVERIFY2(install.notes == installed, qPrintable(install.notes + install.log.right(4000)));
    QVERIFY2(install.exitCode == 0, qPrintable(install.log.right(4000)));
    const QString installShot = WizardScripts::shotProblem(m_shots + QLatin1String("/install-finished.png"));
    QVERIFY2(installShot.isEmpty(), qPrintable(installShot));

    QCOMPARE(fileBytes(root + QLatin1String("/bin/hello")),
             QByteArray("#!/bin/sh\necho 'Hello from the Sample SDK'\n"));
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.0.0")), QByteArray("sample library 1.0.0\n"));
    QVERIFY(QFileInfo(root + QLatin1String("/lib/libsample.so.1")).isSymLink());
    // The documentation is not part of this selection, so its folder must be missing.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/doc")));
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY(registry.contains("<Name>sample.base</Name>"));
    QVERIFY(registry.contains("<Name>sample.tools</Name>"));

    // The tool is started from the installed folder and is given no TargetDir.
    const Run remove = runWizard(root + QLatin1String("/maintenancetool"), WizardScripts::Remove,
                                 { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
    const QString removed = QStringLiteral(
        "introduction true\ncomponents\nready true\nperform\n"
        "finished Sample SDK has now been installed on your computer.<br><br>"
        "You find your installation in this location on your computer:\n"
        "shot remove-finished 0\n");
    QVERIFY2(remove.notes == removed, qPrintable(remove.notes + remove.log.right(4000)));
    QVERIFY2(remove.exitCode == 0, qPrintable(remove.log.right(4000)));
    const QString removeShot = WizardScripts::shotProblem(m_shots + QLatin1String("/remove-finished.png"));
    QVERIFY2(removeShot.isEmpty(), qPrintable(removeShot));
    // Both checks are needed: exists() follows a link and is false for one whose target is gone,
    // while isSymLink() finds such a dangling link. Together they prove that the link itself was
    // removed.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1")));
    QVERIFY(!QFileInfo(root + QLatin1String("/lib/libsample.so.1")).isSymLink());
    // Removing the tools must leave the base package alone, both on disk and in the registry.
    QVERIFY(QFileInfo::exists(root + QLatin1String("/bin/hello")));
    const QByteArray after = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY(after.contains("<Name>sample.base</Name>"));
    QVERIFY2(!after.contains("<Name>sample.tools</Name>"), after.constData());
}

QTEST_GUILESS_MAIN(tst_WizardInstall)

#include "tst_wizardinstall.moc"
