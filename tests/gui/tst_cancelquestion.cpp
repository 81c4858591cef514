#include "pagefixture.h"

#include "binarymarker.h"
#include "init.h"
#include "messageboxhandler.h"
#include "packagemanagergui.h"
#include "testhttpserver.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

using Core = PackageManagerCore;

// The tools' archive comes in two parts; the second follows soon, well
// within the time the question stays open.
constexpr int PauseMs = 300;
constexpr int QuestionOpenMs = 1500;
const char ToolsArchive[] = "/sample.tools/1.0.0lib.7z";
const char Downloaded[] = "Archive \"1.0.0lib.7z\" downloaded for component Sample tools.";

void press(PackageManagerGui *wizard, QWizard::WizardButton which, int expectedId)
{
    QAbstractButton *button = wizard->button(which);
    QTRY_VERIFY(button->isEnabled());
    button->click();
    QTRY_COMPARE(wizard->currentId(), expectedId);
}

} // namespace

// Cancel on the run page asks first. While it asks, the download it would
// stop waits: Yes then stops it where it was, No lets it go on to the end.
class tst_CancelQuestion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Tavlo::init(); }
    void whileDownloading_data();
    void whileDownloading();
};

void tst_CancelQuestion::whileDownloading_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("keys"); // that leave the run page once the run is over
    QTest::newRow("yes, Return") << true << "Return";
    QTest::newRow("yes, Alt+N") << true << "Alt+N";
    QTest::newRow("yes, Tab to Next, Return") << true << "Tab";
    QTest::newRow("no, Return") << false << "Return";
}

void tst_CancelQuestion::whileDownloading()
{
    QFETCH(bool, cancel);
    QFETCH(QString, keys);

    TestHttpServer server;
    const QString repository = QStringLiteral(TAVLO_SAMPLE_REPOSITORY);
    QDirIterator it(repository, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        const QByteArray urlPath = '/' + QDir(repository).relativeFilePath(path).toUtf8();
        const bool paused = urlPath == ToolsArchive;
        server.route(urlPath, [body, paused](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = TestHttpServer::file(request, body);
            if (paused) {
                response.pauseAfter = 8;
                response.pauseMs = PauseMs;
            }
            return response;
        });
    }
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    // The log a canceled run keeps in the temporary folder goes once the
    // core, which writes it last, is gone.
    struct RemovedAtEnd {
        QString path;
        ~RemovedAtEnd() { if (!path.isEmpty()) QFile::remove(path); }
    } keptLog;
    Setup setup;
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    core->setTemporaryRepositories({ server.url(QStringLiteral("/")).toString() }, true);
    // The test program is no installer to copy into the target.
    core->disableWriteMaintenanceTool();
    // Nobody is there to answer what comes before the question; the
    // question itself is asked for real.
    core->autoRejectMessageBoxes();
    auto wizard = Setup::makeWizard(core.get());
    // Keys go to the active window, as on a desktop.
    wizard->show();
    wizard->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(wizard.get()));
    press(wizard.get(), QWizard::NextButton, Core::TargetDirectory);
    press(wizard.get(), QWizard::NextButton, Core::ComponentSelection);
    press(wizard.get(), QWizard::NextButton, Core::LicenseCheck);
    wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("AcceptLicenseCheckBox"))->setChecked(true);
    press(wizard.get(), QWizard::NextButton, Core::ReadyForInstallation);
    server.clearRequests();
    wizard->button(QWizard::CommitButton)->click();
    QCOMPARE(wizard->currentId(), int(Core::PerformInstallation));
    QWidget *runPage = wizard->currentPage();
    auto *details = runPage->findChild<QTextEdit *>(QStringLiteral("DetailsBrowser"));
    auto *downloadLine = runPage->findChild<QLabel *>(QStringLiteral("DownloadStatus"));
    QVERIFY(details && downloadLine);
    // With the details shown the run page stays when the run is over.
    auto *detailsButton = runPage->findChild<QAbstractButton *>(QStringLiteral("DetailsButton"));
    QVERIFY(detailsButton);
    if (!details->isVisible())
        detailsButton->click();

    // The run goes on in event loops of its own: what the person does is
    // done from a timer. Cancel once the tools' archive is asked for; the
    // question then stays open as long as a person reads it, or until the
    // archive arrived regardless.
    bool clicked = false;
    bool asked = false;
    bool downloadedWhileAsking = false;
    QElapsedTimer open;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!clicked) {
            if (server.requests(ToolsArchive).isEmpty())
                return;
            clicked = true;
            MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::AskUser);
            QTimer::singleShot(0, wizard->button(QWizard::CancelButton), &QAbstractButton::click);
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!asked) {
            asked = true;
            open.start();
        }
        downloadedWhileAsking = details->toPlainText().contains(QLatin1String(Downloaded));
        if (!downloadedWhileAsking && open.elapsed() < QuestionOpenMs)
            return;
        poll.stop();
        // What is left to answer after the run has no person to do it.
        core->autoRejectMessageBoxes();
        box->button(cancel ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    poll.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(asked && !poll.isActive(), 30000);
    QVERIFY2(!downloadedWhileAsking, qPrintable(details->toPlainText()));

    QTRY_VERIFY_WITH_TIMEOUT(core->status() != Core::Running && core->status() != Core::Unfinished, 30000);
    if (cancel) {
        QCOMPARE(core->status(), Core::Canceled);
        QVERIFY2(!details->toPlainText().contains(QLatin1String(Downloaded)), qPrintable(details->toPlainText()));
        // No line of a download that is no longer running.
        QCOMPARE(downloadLine->text(), QString());
        QVERIFY(!QFileInfo::exists(setup.path(QStringLiteral("target/bin/hello"))));
    } else {
        QTRY_VERIFY(details->toPlainText().contains(QLatin1String(Downloaded)));
        QVERIFY(QFileInfo::exists(setup.path(QStringLiteral("target/bin/hello"))));
    }

    // The page ("Canceling the Installer" after Yes) is left by keyboard
    // alone, as a person does: keys go where the focus is.
    auto *next = qobject_cast<QPushButton *>(wizard->button(QWizard::CommitButton));
    QTRY_VERIFY(next->isEnabled());
    // The question gave the window back, and the button that goes on is the
    // default one and holds the focus.
    QTRY_COMPARE(QApplication::activeWindow(), wizard.get());
    QVERIFY(next->isDefault());
    const auto focused = [&wizard] { return QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get(); };
    QCOMPARE(focused(), next);
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("run-page-over-")
        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
    if (keys == QLatin1String("Tab"))
        next->parentWidget()->setFocus(); // somewhere else; Tab comes back to it
    if (keys == QLatin1String("Tab")) {
        for (int i = 0; i < 10 && focused() != next; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), next);
        QTest::keyClick(focused(), Qt::Key_Return);
    } else if (keys == QLatin1String("Alt+N")) {
        QVERIFY2(next->text().contains(QLatin1String("&N")), qPrintable(next->text()));
        QTest::keyClick(focused(), Qt::Key_N, Qt::AltModifier);
    } else {
        QTest::keyClick(focused(), Qt::Key_Return);
    }
    QTRY_COMPARE(wizard->currentId(), int(Core::InstallationFinished));
    if (cancel)
        keptLog.path = core->keptLogFileName();
}

QTEST_MAIN(tst_CancelQuestion)

#include "tst_cancelquestion.moc"
