/*
 * Starts an installer and a maintenance tool as separate processes on a private X server and
 * compares what their wizards did with the expected text. runWizard() writes a control script into
 * m_dir, the script appends the page ids it finds to notes.txt, and these notes come back with the
 * exit code and the output. The programs are built on first use and shared by the rows. A server
 * that does not start fails initTestCase(), so no row runs without a display. The executable also
 * serves as the screen grabber, which main() settles before any test runs.
 */
#include "entrytestutils.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <functional>

using namespace EntryTest;

namespace {

// The control script notes the pages it finds on each visit of the
// introduction page; "actions" runs after the note, then Cancel is clicked.
// An installer's first page is its welcome page, where the actions run.
const char scControlScript[] = R"(
var entries = 0;
function notePages(what) {
    var ids = [0x0ffc, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000, 0x8000, 0x8001];
    var seen = [];
    for (var i = 0; i < ids.length; ++i) {
        if (gui.pageById(ids[i]))
            seen.push(ids[i].toString(16));
    }
    installer.performOperation("AppendFile", [OUT, what + " " + seen.join(",") + "\n"]);
}
function Controller() {}
Controller.prototype.WelcomePageCallback = function() {
    notePages("welcome");
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    ACTIONS
}
Controller.prototype.IntroductionPageCallback = function() {
    entries += 1;
    notePages("entry" + entries);
    ACTIONS
}
)";

} // namespace

// The executable without a command word: the wizard in each role, under a
// private X server, driven by a control script.
class tst_WizardRuns : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each data row. runWizard() takes an existing notes file as the
    // sign that the first page is up, so one left over from an earlier row would end its wait too
    // soon.
    void init() { QVERIFY(resetDirectory()); }
    void pageSets_data();
    void pageSets();
    void wexelPort_data();
    void wexelPort();

private:
    // exitCode stays -1 when the script could not be written and is also -1 when the wizard
    // crashed or was killed, so it cannot be mistaken for the 3 that the tests expect after
    // Cancel.
    struct Run {
        int exitCode = -1;
        QString notes;
        QString log;
    };
    // With a screenshot or something to do meanwhile, the actions must give
    // time before they cancel; both run once the first page is up.
    Run runWizard(const QString &program, const QStringList &arguments, const QString &actions,
                  const QString &screenshot = QString(), bool verbose = true,
                  const std::function<void()> &meanwhile = {});
    QString program(const QString &kind);

    XvfbFixture m_server;
    // Holds the built programs for the lifetime of the test object, apart from m_dir, where the
    // files of the single runs go.
    QTemporaryDir m_shared;
    QHash<QString, QString> m_programs;
};

void tst_WizardRuns::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

QString tst_WizardRuns::program(const QString &kind)
{
    // operator[] inserts an empty string for a new kind, and the reference lets the result be
    // stored in place. An empty result counts as not built, so the next call tries again. Callers
    // look at m_error after the call.
    QString &path = m_programs[kind];
    if (path.isEmpty()) {
        path = kind == QLatin1String("installer")
            ? EntryTest::makeInstaller(m_shared.path(), kind, QStringLiteral("setup"), QStringLiteral("plain"),
                                       &m_error)
            : EntryTest::makeMaintenanceTool(m_shared.path(), kind, &m_error);
    }
    return path;
}

tst_WizardRuns::Run tst_WizardRuns::runWizard(const QString &program, const QStringList &arguments,
                                              const QString &actions, const QString &screenshot, bool verbose,
                                              const std::function<void()> &meanwhile)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QString script = QString::fromLatin1(scControlScript);
    // ACTIONS stands in both callbacks and is replaced in both. The path goes in last, so its text
    // is not searched for ACTIONS; actions that contain OUT in capitals would get the path put
    // into them.
    script.replace(QLatin1String("ACTIONS"), actions);
    script.replace(QLatin1String("OUT"), QLatin1Char('"') + notes + QLatin1Char('"'));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly))
        return Run();
    file.write(script.toUtf8());
    // Closing flushes the script to disk before the wizard, another process, reads it.
    file.close();

    QProcess wizard;
    wizard.setProcessEnvironment(m_server.environment());
    const QStringList options = verbose ? QStringList{ QStringLiteral("--verbose") } : QStringList();
    wizard.start(program, options + QStringList{ QStringLiteral("--script"), scriptPath, QStringLiteral("--cache-path"),
                                                 m_dir->filePath(QStringLiteral("cache")) } + arguments);
    // Without a screenshot or a probe there is nothing to do while the wizard is open, and the run
    // goes straight to waiting for its end.
    if (!screenshot.isEmpty() || meanwhile) {
        // The script waits before it cancels.
        QDeadlineTimer deadline(30000);
        // The script writes its first note on entering the first page, so the file appears once
        // that page's callback runs. After 30 seconds the run goes on regardless, and the missing
        // notes fail the comparison in the caller.
        while (!QFile::exists(notes) && !deadline.hasExpired())
            QTest::qWait(100);
        // The note is written before the callback returns; the extra half second lets the page be
        // painted. It is taken from the delay that the actions leave before Cancel.
        QTest::qWait(500);
        if (meanwhile)
            meanwhile();
    }
    if (!screenshot.isEmpty()) {
        QDir().mkpath(QFileInfo(screenshot).path());
        m_server.grabScreen(screenshot);
    }
    Run run;
    // A wizard that hangs is killed after 20 seconds. The second wait then collects the killed
    // process, so that its exit status and remaining output can be read below.
    if (!wizard.waitForFinished(20000))
        wizard.kill();
    wizard.waitForFinished();
    run.exitCode = wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
    // Standard output comes first as a whole and standard error after it, so the order of lines in
    // the log is not the order in time.
    run.log = QString::fromLocal8Bit(wizard.readAllStandardOutput() + wizard.readAllStandardError());
    run.notes = QString::fromUtf8(fileBytes(notes));
    return run;
}

void tst_WizardRuns::pageSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("notes");

    const QString cancel = QStringLiteral("gui.clickButton(buttons.CancelButton);");
    // The ids appear in hexadecimal without a prefix and in the order of the script's ids array,
    // as notePages() writes them. The installer's list also has ffc and 2000, which the tool's
    // lacks.
    const QString tool = QStringLiteral("1000,3000,4000,6000,7000,8000");
    QTest::newRow("installer") << "installer" << QStringList() << cancel
                               << "welcome ffc,1000,2000,3000,4000,6000,7000,8000\n";
    QTest::newRow("uninstaller: restart page hidden") << "tool" << QStringList() << cancel
                                                      << "entry1 " + tool + "\n";
    QTest::newRow("updater") << "tool" << QStringList{ "--start-updater" } << cancel
                             << "entry1 " + tool + ",8001\n";
    QTest::newRow("package manager") << "tool" << QStringList{ "--start-package-manager" } << cancel
                                     << "entry1 " + tool + ",8001\n";
    // One run passes through three modes without leaving its page, so the notes get four lines:
    // 8001 is absent at entry, present as updater, gone as uninstaller and back as package
    // manager.
    QTest::newRow("mode switches move the restart page")
        << "tool" << QStringList()
        << "installer.setUpdater(); notePages('updater');"
           "installer.setUninstaller(); notePages('uninstaller');"
           "installer.setPackageManager(); notePages('manager');" + cancel
        << "entry1 " + tool + "\nupdater " + tool + ",8001\nuninstaller " + tool + "\nmanager " + tool
            + ",8001\n";
    // The restart page asks for a restart: the wizard starts over at its first
    // page, with the control script loaded once (its count goes on).
    QTest::newRow("restart") << "tool" << QStringList{ "--start-updater" }
                             << "if (entries == 1) gui.pageById(0x8001).restart(); else " + cancel
                             << "entry1 " + tool + ",8001\nentry2 " + tool + ",8001\n";
}

void tst_WizardRuns::pageSets()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, actions);
    QFETCH(QString, notes);

    const QString path = program(kind);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const Run run = runWizard(path, arguments, actions);
    // QCOMPARE shows just the two note strings, so the start of the wizard's output is printed
    // first to help explain a mismatch.
    if (run.notes != notes)
        qWarning().noquote() << run.log.left(3000);
    QCOMPARE(run.notes, notes);
    // Cancel on the first page.
    QVERIFY2(run.exitCode == 3, qPrintable(run.log.left(3000)));
    // A wizard that starts over after restart() must not load the script again, which would also
    // set entries back to 0 and repeat entry1.
    QCOMPARE(run.log.count(QStringLiteral("Using control script:")), 1);
}

void tst_WizardRuns::wexelPort_data()
{
    // An empty "logged" marks a port that is accepted; wexelPort() then connects to it instead of
    // searching the log.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("logged");

    QTest::newRow("0") << "0" << "Invalid Wexel port: 0";
    QTest::newRow("65536") << "65536" << "Invalid Wexel port: 65536";
    QTest::newRow("not a number") << "x" << "Invalid Wexel port: 0";
    // Listens: the hook's hello answers on the port.
    QTest::newRow("65535") << "65535" << QString();
}

// The port alone, no debug output: it is checked, a valid one listens, and
// the wizard runs either way.
void tst_WizardRuns::wexelPort()
{
    QFETCH(QString, port);
    QFETCH(QString, logged);

    const QString path = program(QStringLiteral("installer"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    // One row is enough for a picture of the installer's first page. The folder is next to the
    // test executable, so the picture outlives the temporary directories.
    const QString shot = port == QLatin1String("0")
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/installer-wizard.png")
        : QString();
    QByteArray hello;
    std::function<void()> probe;
    if (logged.isEmpty()) {
        // Capturing by reference is sound because runWizard() calls the probe before it returns,
        // while hello and port still exist. A failed connection leaves hello empty, and the
        // comparison below fails.
        probe = [&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port.toUInt()));
            if (!socket.waitForConnected(5000))
                return;
            // TCP may deliver the greeting in pieces. 18 is the length of "wexelattachwatcher";
            // the loop also ends when nothing arrives for five seconds.
            while (hello.size() < 18 && socket.waitForReadyRead(5000))
                hello += socket.readAll();
        };
    }
    // The delay of 6000 ms keeps the wizard open for the picture or the probe. The other rows
    // cancel at once.
    const QString actions = shot.isEmpty() && !probe ? QStringLiteral("gui.clickButton(buttons.CancelButton);")
                                                     : QStringLiteral("gui.clickButton(buttons.CancelButton, 6000);");
    const Run run = runWizard(path, { QStringLiteral("--wexel-port"), port }, actions, shot, false, probe);
    if (logged.isEmpty())
        QCOMPARE(hello, QByteArray("wexelattachwatcher"));
    else
        QVERIFY2(run.log.contains(logged), qPrintable(run.log.left(3000)));
    // Checked for refused and accepted ports alike: the welcome page came up, and Cancel ended the
    // run with 3.
    QVERIFY(run.notes.startsWith(QLatin1String("welcome ")));
    QCOMPARE(run.exitCode, 3);
    if (!shot.isEmpty())
        QVERIFY(QFile::exists(shot));
}

// The second client that grabs the whole screen of the private server.
int main(int argc, char *argv[])
{
    // Asked before the application object exists: in grab mode the process returns the grabber's
    // result and runs no test.
    int grabbed = 0;
    if (XvfbFixture::grabMode(argc, argv, &grabbed))
        return grabbed;
    QCoreApplication app(argc, argv);
    tst_WizardRuns test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizardruns.moc"
