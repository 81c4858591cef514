// End to end on a private X server: a control script clicks a three-page
// wizard to its end through `gui`, the page list marking each page in turn,
// and a second program grabs the screen while the last page shows.
#include "testwizard.h"

#include "binarymarker.h"
#include "componentfixture.h"
#include "xvfbfixture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>

namespace {

// First argument with which the test starts its own executable again; main() compares it to choose
// the role, and the second argument is the path to work on.
const char scWizardMode[] = "--wizard-child";
const char scGrabMode[] = "--grab-child";

// The callbacks are named after the object names given to the pages in runWizard(). The last one
// clicks nothing: the wizard has to stay on that page until the screen is grabbed.
const char scControlScript[] = R"(function Controller() {}
Controller.prototype.FirstPageCallback = function() { gui.clickButton(buttons.NextButton); };
Controller.prototype.SecondPageCallback = function() { gui.clickButton(buttons.NextButton, 50); };
Controller.prototype.ThirdPageCallback = function() {
    console.log("on the last page: " + gui.currentPageWidget().objectName);
};
)";

// The wizard: prints the page list after every page change, "LAST" on the
// last page, then waits for the file "go" in the directory before it clicks
// Finish. Exits 0 when the wizard was accepted.
int runWizard(const QString &directory)
{
    auto core = ComponentFixture::makeCore(Tavlo::BinaryMarker::Installer);
    TestWizard::Gui gui(core.get());
    const QStringList names = { "FirstPage", "SecondPage", "ThirdPage" };
    // Page ids start at 1, so the last page has the id 3 that the page change handler below looks
    // for.
    for (int i = 0; i < names.size(); ++i)
        gui.setPage(i + 1, new TestWizard::Page(core.get(), names.at(i)));

    const QString script = directory + QStringLiteral("/control.qs");
    QFile file(script);
    // Exit code 2 keeps a script that couldn't be written apart from a wizard that was rejected,
    // which gives 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(scControlScript) < 0)
        return 2;
    // Closed before loading, so that the buffered text is in the file when the script is read.
    file.close();
    gui.loadControlScript(script);

    QTimer poll;
    // Connected before restart(), so that the change to the first page is printed as well.
    QObject::connect(&gui, &Tavlo::PackageManagerGui::currentPageChanged, &gui, [&](int, int id) {
        std::printf("PAGE %s\n", qPrintable(TestWizard::pageList(&gui).join(u',')));
        if (id == 3) {
            std::printf("LAST\n");
            poll.start(50);
        }
        // Standard output is a pipe here and would be buffered. Without the flush the parent
        // wouldn't see LAST and wouldn't create "go", while this process waits for that very file.
        std::fflush(stdout);
    });
    QObject::connect(&poll, &QTimer::timeout, &gui, [&] {
        if (QFileInfo::exists(directory + QStringLiteral("/go"))) {
            // Stopped before the click, so that a later timeout can't click Finish a second time.
            poll.stop();
            gui.clickButton(QWizard::FinishButton);
        }
    });
    gui.restart();
    gui.show();
    return gui.exec() == QDialog::Accepted ? 0 : 1;
}

// Another X client: grabs the whole screen into the file.
int grabScreen(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path) ? 0 : 1;
}

} // namespace

class tst_WizardScript : public QObject
{
    Q_OBJECT

private slots:
    void controlScriptClicksToTheEnd()
    {
        // Declared before the two processes, so it is destroyed after them and the X server
        // outlasts its clients.
        XvfbFixture server;
        QString error;
        if (!server.start(&error))
            QSKIP(qPrintable(error));
        QTemporaryDir directory;
        QVERIFY(directory.isValid());

        QProcess wizard;
        wizard.setProcessEnvironment(server.environment());
        // Errors go to the test's own output, which leaves the pipe to the PAGE and LAST lines.
        wizard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wizard.start(QCoreApplication::applicationFilePath(),
                     { QString::fromLatin1(scWizardMode), directory.path() });
        QVERIFY(wizard.waitForStarted());
        QByteArray output;
        QDeadlineTimer deadline(30000);
        // Output may arrive in pieces, so the search is over all of it so far. The wait also ends
        // when the wizard exits early, instead of using up the 30 seconds.
        while (!output.contains("LAST\n") && !deadline.hasExpired()
               && wizard.state() == QProcess::Running) {
            wizard.waitForReadyRead(200);
            output += wizard.readAllStandardOutput();
        }
        QVERIFY2(output.contains("LAST\n"), output.constData());

        const QString shot = QCoreApplication::applicationDirPath()
            + QStringLiteral("/screenshots/wizard-xvfb-last-page.png");
        QDir().mkpath(QFileInfo(shot).path());
        QProcess grabber;
        grabber.setProcessEnvironment(server.environment());
        grabber.setProcessChannelMode(QProcess::ForwardedChannels);
        grabber.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(scGrabMode), shot });
        QVERIFY(grabber.waitForFinished(30000));
        QCOMPARE(grabber.exitCode(), 0);

        // Its existence alone is the signal, so it stays empty. It is created only after the
        // grabber has exited, since the wizard may close at once.
        QFile go(directory.filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(wizard.waitForFinished(30000));
        output += wizard.readAllStandardOutput();
        QCOMPARE(wizard.exitCode(), 0);

        // The star marks the current page. The whole list is compared, so a page skipped, shown
        // twice or out of order fails.
        const QList<QByteArray> pages = {
            "PAGE *First,Second,Third", "PAGE First,*Second,Third", "PAGE First,Second,*Third",
        };
        QList<QByteArray> seen;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("PAGE "))
                seen.append(line);
        }
        QCOMPARE(seen, pages);

        // The other client saw the wizard: the screen is not all background.
        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1280, 1024));
        // The bottom right corner stands for the background, so the wizard must not cover it.
        // Every fourth pixel in both directions is counted: a window of 200 by 160 gives at most
        // 50 * 40 = 2000 and is just too small to pass.
        const QRgb background = image.pixel(1279, 1023);
        int differing = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                differing += image.pixel(x, y) != background;
        }
        QVERIFY2(differing > 2000, qPrintable(QString::number(differing)));
    }
};

int main(int argc, char *argv[])
{
    // The child roles are chosen before any test object exists, and each makes its own
    // QApplication, which connects to the display named in the environment the parent set.
    if (argc == 3 && std::strcmp(argv[1], scWizardMode) == 0) {
        QApplication app(argc, argv);
        return runWizard(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], scGrabMode) == 0) {
        QApplication app(argc, argv);
        return grabScreen(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    tst_WizardScript test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizardscript.moc"
