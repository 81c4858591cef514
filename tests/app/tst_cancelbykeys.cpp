#include "entrytestutils.h"
#include "installerundertest.h"
#include "testhttpserver.h"
#include "wizardscripts.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <algorithm>

using namespace EntryTest;

namespace {

// The shared scripts walk the wizard to the run page, commit and close the
// finished page; between, a person acts, by real X input. This notes when
// the run has ended (the commit button is then enabled) and whether the
// details are shown (only then the run page stays).
const char scRunEnded[] = R"(
installer.installationFinished.connect(function() {
    var page = gui.pageWidgetByObjectName("PerformInstallationPage");
    note("run ended, details " + gui.findChild(page, "DetailsBrowser").visible);
});
)";

} // namespace

// The sample installer as shipped, its wizard under a private X server, the
// run held in its download (the server stalls the tools' archive). Cancel is
// clicked and Yes answered by real X input; the page "Canceling the
// Installer" is then left by keyboard alone and the installer ends as a
// canceled run does: exit code 3, nothing in the target.
class tst_CancelByKeys : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void leftByKeys_data();
    void leftByKeys();

private:
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr) const;
    bool waitForNote(const QProcess &wizard, const QString &notes, const QString &note, int timeout = 30000) const;
    QRect windowOf(const QProcess &wizard) const;
    bool click(const QPoint &point) const;

    XvfbFixture m_display;
    TestHttpServer m_server;
    QString m_xdotool;
    const QString m_shots = QStringLiteral(TAVLO_TEST_OUTPUT "/cancelbykeys");
};

void tst_CancelByKeys::initTestCase()
{
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (m_xdotool.isEmpty())
        QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    QString error;
    QVERIFY2(m_display.start(&error), qPrintable(error));
    QVERIFY(QDir(m_shots).removeRecursively() && QDir().mkpath(m_shots));
    const QString directory = QStringLiteral(TAVLO_SAMPLE_DIR "/repository");
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray urlPath = '/' + QDir(directory).relativeFilePath(path).toUtf8();
        const bool stalled = urlPath.contains("sample.tools/") && urlPath.endsWith("lib.7z");
        const QByteArray body = fileBytes(path);
        m_server.route(urlPath, [body, stalled](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = TestHttpServer::file(request, body);
            if (stalled)
                response.stallAfter = 8;
            return response;
        });
    }
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

bool tst_CancelByKeys::xdotool(const QStringList &arguments, QByteArray *output) const
{
    QProcess process;
    process.setProcessEnvironment(m_display.environment());
    process.start(m_xdotool, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("xdotool %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// Waits for a line of the notes that starts with note.
bool tst_CancelByKeys::waitForNote(const QProcess &wizard, const QString &notes, const QString &note,
                                   int timeout) const
{
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired() && wizard.state() == QProcess::Running) {
        const QStringList lines = QString::fromUtf8(fileBytes(notes)).split(QLatin1Char('\n'));
        if (std::any_of(lines.cbegin(), lines.cend(), [&note](const QString &line) { return line.startsWith(note); }))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// The wizard's window on the screen (without a window manager, no frame).
QRect tst_CancelByKeys::windowOf(const QProcess &wizard) const
{
    QByteArray windows;
    QByteArray geometry;
    if (!xdotool({ QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(wizard.processId()) }, &windows)
        || !xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                      QString::fromLatin1(windows.split('\n').value(0)) }, &geometry)) {
        return QRect();
    }
    QHash<QByteArray, int> values;
    for (const QByteArray &line : geometry.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            values.insert(pair.at(0), pair.at(1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

bool tst_CancelByKeys::click(const QPoint &point) const
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                     QStringLiteral("click"), QStringLiteral("1") });
}

void tst_CancelByKeys::leftByKeys_data()
{
    // What xdotool is told once the run has ended, call by call.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("Return") << QStringList{ QStringLiteral("key Return") };
    QTest::newRow("Alt+N") << QStringList{ QStringLiteral("key alt+n") };
    // Away from the button and back, then Return.
    QTest::newRow("Tab, Shift+Tab, Return")
        << QStringList{ QStringLiteral("key Tab"), QStringLiteral("key shift+Tab"), QStringLiteral("key Return") };
}

void tst_CancelByKeys::leftByKeys()
{
    QFETCH(QStringList, keys);

    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    const QString script = m_dir->filePath(QStringLiteral("control.qs"));
    QVERIFY(WizardScripts::write(script, (QByteArray(WizardScripts::Install) + scRunEnded).constData(), notes));

    QProcess wizard;
    QProcessEnvironment environment = m_display.environment();
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    wizard.setProcessEnvironment(environment);
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(InstallerUnderTest::sampleInstaller(),
                 { QStringLiteral("--script"), script, QStringLiteral("--cache-path"),
                   m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--set-temp-repository"),
                   m_server.url(QStringLiteral("/")).toString(), QStringLiteral("TargetDir=") + root });
    QVERIFY(wizard.waitForStarted());
    const auto failure = [&] { return QString::fromUtf8(fileBytes(notes)) + QString::fromLocal8Bit(wizard.readAll().right(3000)); };

    // On the run page, the download held.
    m_server.clearRequests();
    QVERIFY2(waitForNote(wizard, notes, QStringLiteral("perform")), qPrintable(failure()));
    QDeadlineTimer held(30000);
    while (m_server.requests("/sample.tools/1.0.0lib.7z").isEmpty() && !held.hasExpired())
        QTest::qWait(20);
    QVERIFY(!held.hasExpired());

    // Clicks where the sample's wizard has its buttons on this X server:
    // Show Details (only with the details shown the page stays when the run
    // is over), then Cancel, the rightmost button of the bottom row.
    const QRect frame = windowOf(wizard);
    QVERIFY(frame.isValid());
    QVERIFY(click(frame.topLeft() + QPoint(234, 151)));
    const QPoint cancel = frame.bottomRight() - QPoint(51, 22);
    QVERIFY(click(cancel));
    QVERIFY2(xdotool({ QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("Question$") }),
             qPrintable(failure()));
    QVERIFY(m_display.grabScreen(m_shots + QLatin1String("/question.png")));
    // Yes, and the pointer off the wizard: keys go where the X server's
    // focus is, not to the window under the pointer.
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("alt+y"), QStringLiteral("mousemove"),
                      QStringLiteral("0"), QStringLiteral("0") }));

    // "Canceling the Installer", the run rolled back: the keys alone go on.
    QVERIFY2(waitForNote(wizard, notes, QStringLiteral("run ended, details true")), qPrintable(failure()));
    const QString shot = m_shots + QLatin1Char('/')
        + QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'))
        + QLatin1String(".png");
    QVERIFY(m_display.grabScreen(shot));
    const QString shotProblem = WizardScripts::shotProblem(shot);
    QVERIFY2(shotProblem.isEmpty(), qPrintable(shotProblem + failure()));
    for (const QString &key : keys)
        QVERIFY(xdotool(key.split(QLatin1Char(' '))));
    const bool finished = waitForNote(wizard, notes, QStringLiteral("finished"), 10000);
    // Otherwise a click on Next, left of Cancel, ends the run.
    if (!finished)
        click(cancel - QPoint(86, 0));
    QVERIFY2(waitUntilFinished(&wizard, 30000), qPrintable(failure()));
    const QString log = QString::fromLocal8Bit(wizard.readAll());
    QVERIFY2(finished, qPrintable(fileBytes(notes) + log.right(3000)));
    QVERIFY2(wizard.exitStatus() == QProcess::NormalExit && wizard.exitCode() == 3,
             qPrintable(QString::number(wizard.exitCode()) + QLatin1Char(' ') + log.right(3000)));
    QVERIFY2(entriesBelow(root).isEmpty(), qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
}

int main(int argc, char *argv[])
{
    int grabbed = 0;
    if (XvfbFixture::grabMode(argc, argv, &grabbed))
        return grabbed;
    QCoreApplication app(argc, argv);
    tst_CancelByKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cancelbykeys.moc"
