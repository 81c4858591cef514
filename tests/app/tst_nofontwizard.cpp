/*
 * Drives the sample installer's wizard through an installation on a virtual X server, once with
 * the machine's fonts and once with a fontconfig setup that has none. The server starts once and
 * serves both rows, while the installation directory is reset before each. A row passes when the
 * wizard finishes, its last screenshot is acceptable and the fallback line occurs in the log as
 * often as expected.
 */
#include "entrytestutils.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

// Counted in the log as an exact substring, so it must match the wizard's message letter for
// letter.
const QString scFallbackLine =
    QStringLiteral("No font found on this machine: the wizard uses its built-in font DejaVu Sans instead.");

} // namespace

// The wizard on a machine where fontconfig finds no font (a bare system:
// here a configuration that names no font folder) paints its text in the
// font the executable carries, and says so once in its log; where the
// machine has fonts it uses them and says nothing.
class tst_NoFontWizard : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void install_data();
    void install();

private:
    XvfbFixture m_server;
    // Outside the directory that init() resets, so the screenshots of both rows remain for viewing
    // after the run.
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/nofontwizard");
};

void tst_NoFontWizard::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(!WizardScripts::shotTool().isEmpty(), "no grab tool: scripts/install-deps installs it");
    // Clears old screenshots, so that none from an earlier run can pass for a new one. Removing a
    // directory that does not exist also succeeds.
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
}

void tst_NoFontWizard::install_data()
{
    QTest::addColumn<bool>("machineFonts");
    QTest::newRow("no font on the machine") << false;
    QTest::newRow("the machine's fonts") << true;
}

void tst_NoFontWizard::install()
{
    QFETCH(bool, machineFonts);
    QProcessEnvironment environment = m_server.environment();
    if (!machineFonts) {
        QFile config(m_dir->filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // No dir element means no fonts. The cache directory is set as well, to keep fontconfig's
        // cache inside the test's own directory.
        config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>"
                     + QFile::encodeName(m_dir->filePath(QStringLiteral("fontcache"))) + "</cachedir></fontconfig>\n");
        // Closing writes out the buffered text before the wizard's process reads it.
        config.close();
        // Changes only this row's copy of the environment, so the other row still sees the
        // machine's fonts.
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    }
    const QString shots = m_shots + QLatin1Char('/') + (machineFonts ? QLatin1String("fonts") : QLatin1String("nofont"));
    QVERIFY(QDir().mkpath(shots));
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const WizardScripts::Run run = WizardScripts::start(
        InstallerUnderTest::sampleInstaller(),
        { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")), QStringLiteral("TargetDir=") + root },
        environment, m_dir->path(), WizardScripts::Install, shots);
    QVERIFY2(run.exitCode == 0, qPrintable(run.notes + run.log.right(4000)));
    // The two notes must follow each other directly; an exit code of 0 alone would not show that
    // the wizard got through both.
    QVERIFY2(run.notes.contains(QLatin1String("perform\nfinished ")), qPrintable(run.notes + run.log.right(4000)));
    const QString shot = WizardScripts::shotProblem(shots + QLatin1String("/install-finished.png"));
    QVERIFY2(shot.isEmpty(), qPrintable(shot));
    // Exactly one line without fonts: a repeated message fails as well as a missing one.
    QCOMPARE(run.log.count(scFallbackLine), machineFonts ? 0 : 1);
    QVERIFY(QFileInfo(root + QLatin1String("/maintenancetool")).isExecutable());
}

QTEST_GUILESS_MAIN(tst_NoFontWizard)

#include "tst_nofontwizard.moc"
