// User nobody installs the sample through the installer's wizard into a
// folder only root may write, then drops sample.tools through the
// maintenance tool's wizard. Both wizards show on a private X server, are
// driven by control scripts and gain their rights through the real
// authorization tool, which the daemons of the fixture grant.
#include "entrytestutils.h"
#include "polkitfixture.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace EntryTest;

namespace {

// makeFolder() uses the number for the group as well. checkTarget() goes by the names nobody and
// nogroup instead, so the test relies on both meaning the same account.
const uid_t Nobody = 65534;

// Creates path if needed and gives it mode 0755 and the owner, also as its group. An existing
// folder is adjusted too, which opens the temporary folder, made for its owner alone, to nobody.
// Parents that mkpath() creates on the way keep their default mode and owner. Changing the owner
// needs root.
bool makeFolder(const QString &path, uid_t owner)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0755) == 0
        && ::chown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// The entries below root (root itself included) that are not root's.
QStringList notRootsBelow(const QString &root)
{
    // The iterator does not return the folder it starts from, so root is put in by hand.
    QStringList paths{ root };
    // Hidden brings in dot files and System brings in dangling links, sockets and the like, which
    // would otherwise escape the check. Links to folders are listed but not followed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    QStringList found;
    for (const QString &path : std::as_const(paths)) {
        struct stat info;
        // lstat() looks at a link itself, not at what it points to. A path that cannot be examined
        // counts as found, so a missing target gives a failure and not an empty, passing list.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != 0)
            found << path;
    }
    return found;
}

// The names that match pattern's first group in text, sorted.
QStringList namesIn(const QByteArray &text, const QString &pattern)
{
    QStringList names;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        names << it.next().captured(1);
    // Sorting lets two sources be compared whatever order they list names in. Duplicates stay, so
    // a name that occurs twice on one side shows up as a difference.
    names.sort();
    return names;
}

} // namespace

// Installation and removal share one test function because the second wizard is the tool the first
// one installed. The preparation either fills the folders and paths the runs use or records why
// the test must be skipped.
class tst_ElevatedWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installThenRemoveTools();

private:
    using Run = WizardScripts::Run;
    // Runs program as nobody under the fixture with the control script body.
    Run runWizard(const QString &program, const char *body, const QString &name,
                  const QStringList &arguments);
    // After a run: everything below the target is root's, and the installed
    // tool, run by nobody, lists what the registry holds.
    void checkTarget();

    // Why this machine cannot run the test, empty if it can. When it is set, initTestCase() has
    // returned early and the server, folders and m_target are not set up.
    QString m_skip;
    XvfbFixture m_server;
    // Short: nobody's temporary folder holds the server's socket, whose
    // path must fit a socket address.
    QTemporaryDir m_dir{ QStringLiteral("/tmp/elevatedwizard-XXXXXX") };
    QString m_target;
    // Outside m_dir, so the pictures outlast the temporary folder.
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/elevatedwizard");
};

void tst_ElevatedWizard::initTestCase()
{
    // The second question is put only if the first found no obstacle, so the first reason is the
    // one reported.
    m_skip = PolkitFixture::missingRequirement();
    if (m_skip.isEmpty())
        m_skip = PolkitFixture::nobodyCannotStart(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"));
    if (!m_skip.isEmpty())
        return;
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(!WizardScripts::shotTool().isEmpty(), "no grab tool: scripts/install-deps installs it");
    QVERIFY(m_dir.isValid());
    // Nobody reads the folder and owns only its home, temporary folder, cache
    // and the pictures; the target's parent is root's.
    QVERIFY(makeFolder(m_dir.path(), 0));
    // runWizard() hands these over as HOME, TMPDIR and the cache path.
    for (const char *name : { "home", "tmp", "cache" })
        QVERIFY(makeFolder(m_dir.filePath(QLatin1String(name)), Nobody));
    // With mode 0755 and root as owner, nobody cannot create the target in here, which forces the
    // wizard to gain rights.
    QVERIFY(makeFolder(m_dir.filePath(QStringLiteral("opt")), 0));
    // Pictures left by an earlier run could otherwise pass for those of this one.
    QVERIFY(QDir(m_shots).removeRecursively());
    QVERIFY(makeFolder(m_shots, Nobody));
    m_target = m_dir.filePath(QStringLiteral("opt/SampleSDK"));
}

// Writes the control script, prepares the notes file, runs the wizard under the fixture and
// collects exit code, log and notes. If the preparation fails it returns an unfilled Run, whose
// missing notes then fail the caller's comparison.
tst_ElevatedWizard::Run tst_ElevatedWizard::runWizard(const QString &program, const char *body,
                                                      const QString &name,
                                                      const QStringList &arguments)
{
    // Written by nobody first, and by root once the wizard has its rights.
    const QString notes = m_dir.filePath(name + QLatin1String("-notes.txt"));
    const QString script = m_dir.filePath(name + QLatin1String(".qs"));
    QFile::remove(notes);
    if (!WizardScripts::write(script, body, notes))
        return Run();
    // The file has to exist beforehand: m_dir belongs to root, so nobody could write to a file
    // there but not create one.
    QFile notesFile(notes);
    if (!notesFile.open(QIODevice::WriteOnly))
        return Run();
    notesFile.close();
    // Set explicitly because the mode of a newly created file depends on the umask; nobody needs
    // the write right for others.
    notesFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);

    // The words before program are for env: it drops the caller's X authority file and sets the
    // variables, then takes the first word without "=" as the program to run. The Name=value words
    // after program therefore reach the wizard as arguments, not as environment.
    const QStringList subject = QStringList{
        QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("XAUTHORITY"),
        QStringLiteral("DISPLAY=") + m_server.display(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
        QStringLiteral("HOME=") + m_dir.filePath(QStringLiteral("home")),
        QStringLiteral("TMPDIR=") + m_dir.filePath(QStringLiteral("tmp")),
        program, QStringLiteral("--script"), script,
        QStringLiteral("--cache-path"), m_dir.filePath(QStringLiteral("cache")),
        QStringLiteral("ShotDir=") + m_shots, QStringLiteral("ShotTool=") + WizardScripts::shotTool()
    } + arguments;
    // The fixture receives this program's own path; main() offers its arguments to fixtureMain()
    // before anything else. The rule's YES result grants the authorization without asking for a
    // password.
    const PolkitFixture::Result result = PolkitFixture::run(
        QCoreApplication::applicationFilePath(),
        PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true, subject, 120000);
    Run run;
    run.exitCode = result.exitCode;
    // Standard output comes first and standard error after it, so the log is not in order of time.
    run.log = QString::fromLocal8Bit(result.output + result.errors);
    run.notes = QString::fromUtf8(fileBytes(notes));
    // The whole log stays beside the test for a failure's reader.
    QFile saved(QCoreApplication::applicationDirPath() + QLatin1String("/elevatedwizard-") + name
                + QLatin1String(".log"));
    if (saved.open(QIODevice::WriteOnly))
        saved.write(run.log.toLocal8Bit());
    return run;
}

void tst_ElevatedWizard::checkTarget()
{
    QCOMPARE(notRootsBelow(m_target), QStringList());
    QProcess list;
    // setpriv changes the user but keeps the environment, and root's own home and temporary
    // folders would not suit nobody.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    list.setProcessEnvironment(environment);
    // Without --clear-groups the process would keep root's supplementary groups and might read
    // files that nobody cannot.
    list.start(QStringLiteral("setpriv"),
               { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), m_target + QLatin1String("/maintenancetool"),
                 QStringLiteral("list") });
    // Also false when setpriv could not be started.
    QVERIFY(list.waitForFinished(60000));
    const QByteArray listed = list.readAllStandardOutput();
    QVERIFY2(list.exitCode() == 0, list.readAllStandardError().constData());
    const QStringList registered = namesIn(fileBytes(m_target + QLatin1String("/components.xml")),
                                           QStringLiteral("<Name>([^<]+)</Name>"));
    // Two empty lists would compare equal below, so an unreadable or empty registry has to fail
    // here.
    QVERIFY(!registered.isEmpty());
    // The blank required before name keeps the pattern from matching the end of a longer
    // attribute, such as displayname="...".
    QCOMPARE(namesIn(listed, QStringLiteral("\\sname=\"([^\"]+)\"")), registered);
}

void tst_ElevatedWizard::installThenRemoveTools()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    // Both wizards are expected to close with this same text, the removal included.
    const QString finished = QStringLiteral(
        "finished Sample SDK has now been installed on your computer.<br><br>"
        "You find your installation in this location on your computer:\n");

    const Run install = runWizard(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                                  WizardScripts::Install, QStringLiteral("install"),
                                  { QStringLiteral("TargetDir=") + m_target });
    // The notes are compared as a whole, so a page that is missing, added or out of order fails
    // the test.
    QCOMPARE(install.notes, QStringLiteral("welcome\nintroduction\ntarget\ncomponents\nlicence\n"
                                           "ready true\nperform\n")
                 + finished + QStringLiteral("shot install-finished 0\n"));
    QVERIFY2(install.exitCode == 0, qPrintable(install.log.right(4000)));
    const QString installShot = WizardScripts::shotProblem(m_shots + QLatin1String("/install-finished.png"));
    QVERIFY2(installShot.isEmpty(), qPrintable(installShot));

    // Everything below the target was written by the root server.
    checkTarget();
    // A failed check inside checkTarget() returns from that function alone; without this test the
    // function would carry on with a broken target.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fileBytes(m_target + QLatin1String("/bin/hello")),
             QByteArray("#!/bin/sh\necho 'Hello from the Sample SDK'\n"));
    QVERIFY(QFileInfo(m_target + QLatin1String("/bin/hello")).isExecutable());
    QCOMPARE(fileBytes(m_target + QLatin1String("/lib/libsample.so.1.0.0")),
             QByteArray("sample library 1.0.0\n"));
    QVERIFY(QFileInfo(m_target + QLatin1String("/lib/libsample.so.1")).isSymLink());
    for (const char *name : { "maintenancetool", "maintenancetool.dat", "InstallationLog.txt" })
        QVERIFY2(QFileInfo::exists(m_target + QLatin1Char('/') + QLatin1String(name)), name);
    const QByteArray registry = fileBytes(m_target + QLatin1String("/components.xml"));
    QVERIFY(registry.contains("<Name>sample.base</Name>"));
    QVERIFY(registry.contains("<Name>sample.tools</Name>"));

    // The tool is started by nobody again, from a folder that is now root's, so it has to gain its
    // rights anew.
    const Run remove = runWizard(m_target + QLatin1String("/maintenancetool"), WizardScripts::Remove,
                                 QStringLiteral("remove"), {});
    QCOMPARE(remove.notes, QStringLiteral("introduction true\ncomponents\nready true\nperform\n")
                 + finished + QStringLiteral("shot remove-finished 0\n"));
    QVERIFY2(remove.exitCode == 0, qPrintable(remove.log.right(4000)));
    const QString removeShot = WizardScripts::shotProblem(m_shots + QLatin1String("/remove-finished.png"));
    QVERIFY2(removeShot.isEmpty(), qPrintable(removeShot));

    checkTarget();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFileInfo::exists(m_target + QLatin1String("/lib/libsample.so.1.0.0")));
    // exists() follows links and would report a dangling one as absent. With the library gone,
    // isSymLink() is what reveals a link left behind.
    QVERIFY(!QFileInfo(m_target + QLatin1String("/lib/libsample.so.1")).isSymLink());
    QVERIFY(QFileInfo::exists(m_target + QLatin1String("/bin/hello")));
    const QByteArray after = fileBytes(m_target + QLatin1String("/components.xml"));
    QVERIFY(after.contains("<Name>sample.base</Name>"));
    QVERIFY2(!after.contains("<Name>sample.tools</Name>"), after.constData());
}

// Written out in place of Qt's macro because fixtureMain() must see the arguments first. A result
// of zero or more is the exit code of a process that acted for the fixture; a negative one means
// this is the ordinary test run.
int main(int argc, char **argv)
{
    const int fixture = PolkitFixture::fixtureMain(argc, argv);
    if (fixture >= 0)
        return fixture;
    QCoreApplication app(argc, argv);
    tst_ElevatedWizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_elevatedwizard.moc"
