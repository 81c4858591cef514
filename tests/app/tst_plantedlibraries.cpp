#include "entrytestutils.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

const QString scMark = QStringLiteral("planted-library-ran");

// Goes no further than the first page the wizard shows.
const char scFirstPage[] = R"(
Controller.prototype.WelcomePageCallback = function() {
    note("welcome");
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CancelButton);
}
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction");
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CancelButton);
}
)";

} // namespace

// A user starts a downloaded installer in the folder it was saved to, and
// root starts the maintenance tool from wherever the shell is. Libraries
// lying in that folder under the names of the C library's libm and of
// libXcursor (which the X platform opens while it starts) are never loaded:
// the executables search no library relative to the current folder.
class tst_PlantedLibraries : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void wizardOpensLibXcursor();
    void installerAndMaintenanceToolIgnoreTheFolder_data();
    void installerAndMaintenanceToolIgnoreTheFolder();

private:
    // Starts program in folder; with a control script body under the X
    // server, without one headless.
    WizardScripts::Run start(const QString &program, const QString &folder, const QStringList &arguments,
                  const char *body = nullptr, const QString &libraryPath = QString());
    // A folder with the planted libXcursor.so.1 when xcursor is set, and
    // with a libm.so.6 that stops any program whose loader opens it when
    // badLibm is set.
    QString plantedFolder(const QString &name, bool xcursor, bool badLibm);

    XvfbFixture m_server;
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/plantedlibraries");
};

void tst_PlantedLibraries::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(!WizardScripts::shotTool().isEmpty(), "no grab tool: scripts/install-deps installs it");
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
}

QString tst_PlantedLibraries::plantedFolder(const QString &name, bool xcursor, bool badLibm)
{
    const QString folder = m_dir->filePath(name);
    if (!QDir().mkpath(folder)
        || (xcursor
            && !QFile::copy(QStringLiteral(TAVLO_PLANTED_XCURSOR), folder + QLatin1String("/libXcursor.so.1")))) {
        return QString();
    }
    if (badLibm) {
        QFile libm(folder + QLatin1String("/libm.so.6"));
        if (!libm.open(QIODevice::WriteOnly))
            return QString();
    }
    return folder;
}

WizardScripts::Run tst_PlantedLibraries::start(const QString &program, const QString &folder,
                                               const QStringList &arguments, const char *body,
                                               const QString &libraryPath)
{
    QProcessEnvironment environment = body ? m_server.environment() : QProcessEnvironment::systemEnvironment();
    if (!libraryPath.isEmpty())
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryPath);
    return WizardScripts::start(program, arguments, environment, m_dir->path(), body, m_shots, folder);
}

// The planted library is a real one that the wizard opens as it starts:
// pointed at its folder, the loader takes it, and it leaves its mark. Without
// this the mark's absence below would prove nothing.
void tst_PlantedLibraries::wizardOpensLibXcursor()
{
    const QString folder = plantedFolder(QStringLiteral("control"), true, false);
    QVERIFY(!folder.isEmpty());
    const WizardScripts::Run wizard = start(InstallerUnderTest::sampleInstaller(), folder,
                                            { QStringLiteral("--cache-path"),
                                              m_dir->filePath(QStringLiteral("cache")) },
                                            scFirstPage, folder);
    QVERIFY2(wizard.notes.startsWith(QLatin1String("welcome\n")),
             qPrintable(wizard.notes + wizard.log.right(4000)));
    QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + scMark), qPrintable(wizard.log.right(4000)));
}

// Each library alone, since a bad libm.so.6 that was read would stop the
// program before it could open libXcursor.so.1, and both together. The
// loader reads libm.so.6 through the executable's search path; libX11 opens
// libXcursor.so.1 through it where libX11 is linked into the executable (the
// self-contained release), through its own where it is a shared library.
void tst_PlantedLibraries::installerAndMaintenanceToolIgnoreTheFolder_data()
{
    QTest::addColumn<bool>("xcursor");
    QTest::addColumn<bool>("badLibm");
    QTest::newRow("libXcursor.so.1") << true << false;
    QTest::newRow("libm.so.6 of zero bytes") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_PlantedLibraries::installerAndMaintenanceToolIgnoreTheFolder()
{
    QFETCH(bool, xcursor);
    QFETCH(bool, badLibm);
    const QString folder = plantedFolder(QStringLiteral("Downloads"), xcursor, badLibm);
    QVERIFY(!folder.isEmpty());
    const QString mark = folder + QLatin1Char('/') + scMark;
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString cache = m_dir->filePath(QStringLiteral("cache"));

    // The wizard, from its first page to the finished one.
    const WizardScripts::Run install = start(InstallerUnderTest::sampleInstaller(), folder,
                                             { QStringLiteral("--cache-path"), cache,
                                               QStringLiteral("TargetDir=") + root },
                                             WizardScripts::Install);
    QVERIFY2(install.exitCode == 0, qPrintable(install.log.right(4000)));
    QVERIFY2(install.notes.contains(QLatin1String("perform\nfinished ")),
             qPrintable(install.notes + install.log.right(4000)));
    QVERIFY2(!QFileInfo::exists(mark), "the installer loaded the planted libXcursor.so.1");
    const QString shot = WizardScripts::shotProblem(m_shots + QLatin1String("/install-finished.png"));
    QVERIFY2(shot.isEmpty(), qPrintable(shot));
    const QString tool = root + QLatin1String("/maintenancetool");
    QVERIFY(QFileInfo(tool).isExecutable());

    // The maintenance tool it wrote: a headless command, then its wizard.
    const WizardScripts::Run list = start(tool, folder, { QStringLiteral("list") });
    QVERIFY2(list.exitCode == 0, qPrintable(list.log));
    QVERIFY2(list.log.contains(QLatin1String("sample.base")), qPrintable(list.log));
    const WizardScripts::Run wizard = start(tool, folder, { QStringLiteral("--cache-path"), cache }, scFirstPage);
    QVERIFY2(wizard.notes.startsWith(QLatin1String("introduction\n")),
             qPrintable(wizard.notes + wizard.log.right(4000)));
    QVERIFY2(!QFileInfo::exists(mark), "the maintenance tool loaded the planted libXcursor.so.1");
}

QTEST_GUILESS_MAIN(tst_PlantedLibraries)

#include "tst_plantedlibraries.moc"
