/*
 * Drives the wizard controller, both wizards and their dialogs with real widgets in the test's own
 * process. Most tests build a core over a temporary directory, hand it with a window to a
 * TabController, call init() and then step through the pages with next(). Modal dialogs hold up
 * the call that opens them, so their answers are set up beforehand as timers that fire inside the
 * dialog's event loop. Restarts of the wizard are queued, which is why the page is awaited with
 * QTRY_COMPARE while the core's status is checked at once.
 */
#include "aboutapplicationdialog.h"
#include "binaryformat.h"
#include "componentfixture.h"
#include "credentialsprompt.h"
#include "dialogcredentialsprompt.h"
#include "init.h"
#include "installergui.h"
#include "maintenancegui.h"
#include "nginxfixture.h"
#include "packagemanagercore.h"
#include "productfeatures.h"
#include "repositorybuilder.h"
#include "restartpage.h"
#include "serverauthenticationdialog.h"
#include "settings.h"
#include "settingsdialog.h"
#include "tabcontroller.h"

#include <QtCore/QUrl>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

using namespace Tavlo;

namespace {

// Runs action on the next modal widget of class T, from the event loop.
template<typename T>
void answerModal(const std::function<void(T *)> &action)
{
    // Owned by the application, since it has to outlive this call. It goes away only after it has
    // met a T, so use it just where such a dialog is sure to follow.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        if (T *modal = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the action, so that the action runs once even if the dialog stays
            // open after it. deleteLater() is needed because this code runs from the timer's own
            // signal and still uses the captured action.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Runs action on every modal widget of class T that shows while the returned
// timer lives: a run may ask more than once (requests that met the server's
// challenge at the same time), and an unanswered dialog would hang the test.
template<typename T>
std::unique_ptr<QTimer> answerEveryModal(const std::function<void(T *)> &action)
{
    // Has no parent: the caller owns it, and dropping the pointer ends the answers.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [action]() {
        // The action has to close the dialog; otherwise the next tick, 20 ms later, runs it on the
        // same dialog again.
        if (T *modal = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(modal);
    });
    timer->start();
    return timer;
}

// A core whose introduction page can fetch: a repository with one package,
// and an installation with one, in the directory.
std::unique_ptr<PackageManagerCore> fetchingCore(qint64 marker, const QString &directory)
{
    // A package without archives is enough, because the tests that use this core fetch the package
    // tree but install nothing.
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("A");
    package.displayName = package.name;
    package.archives.clear();
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString repository = directory + QStringLiteral("/repository");
    const QString target = directory + QStringLiteral("/target");
    QDir().mkpath(target);
    // Callers check for the null pointer, so a repository or registry that could not be written
    // fails the test before a wizard is built.
    if (!TestSupport::RepositoryBuilder::write(spec, repository)
        || !ComponentFixture::writeRegistry(target, { QStringLiteral("B") })) {
        return nullptr;
    }
    auto core = ComponentFixture::makeCore(marker, { { QStringLiteral("TargetDir"), target } });
    // Keeps the cache next to the repository. Both lie in the caller's temporary directory, which
    // therefore has to outlive the core.
    core->settings().setLocalCachePath(directory + QStringLiteral("/cache"));
    core->setTemporaryRepositories({ QUrl::fromLocalFile(repository).toString() }, true);
    return core;
}

// Global because a Qt message handler is a plain function and gets no pointer to a test's own
// data.
QString loggedMessages;
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedMessages += message + QLatin1Char('\n');
}

} // namespace

// The wizard controller, the two wizards and the about dialog in-process.
class tst_TabController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
        Tavlo::init();
    }

    void restarts_data();
    void restarts();
    void restartPage();
    void sameWindowSize();
    void aboutDialog_data();
    void aboutDialog();
    void settingsApplied();
    void serverLoginFromWizard();
    void clearCache_data();
    void clearCache();

private:
    QTemporaryDir m_directory;
};

void tst_TabController::restarts_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("shown") << false;
    QTest::newRow("silent") << true;
}

// init() twice through restarts: the control script loads once, the wizard
// starts over at its first page from the event loop, a silent one stays hidden.
void tst_TabController::restarts()
{
    QFETCH(bool, silent);
    // In the directory shared by the tests; each row writes the script anew.
    const QString script = m_directory.filePath(QStringLiteral("control.qs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each load adds one x to the value, so it counts the loads: x after one, xx after two.
    file.write("function Controller() { installer.setValue(\"loads\", installer.value(\"loads\") + \"x\"); }\n");
    file.close();

    // Declared before the core and so destroyed after it: the repository and the cache stay on
    // disk for as long as the core may use them.
    QTemporaryDir directory;
    auto core = fetchingCore(BinaryMarker::Installer, directory.path());
    QVERIFY(core);
    // Every fetched tree starts by resetting the models.
    QSignalSpy fetches(core.get(), &PackageManagerCore::startAllComponentsReset);
    {
        TabController controller;
        controller.setManager(core.get());
        controller.setControlScript(script);
        auto *gui = new InstallerGui(core.get());
        // Turns null if the window is deleted, which lets the end of the test prove that the
        // restarts kept the same window.
        QPointer<InstallerGui> alive(gui);
        // Has to be set before init(), which shows the window unless it is silent.
        gui->setSilent(silent);
        controller.setGui(gui);
        QCOMPARE(controller.init(), 0);
        QCOMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
        QCOMPARE(gui->isVisible(), !silent);
        QCOMPARE(core->value(QStringLiteral("loads")), QStringLiteral("x"));

        // Leaving the introduction page runs the fetch, and next() returns only when the following
        // page is current.
        gui->next();
        QCOMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
        // Cancels the run first, so that the Unfinished status below shows the reset and not
        // merely the state the core began in.
        core->setCanceled();
        emit gui->gotRestarted();
        // The core is reset at once, the wizard restarts later.
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
        QCOMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
        // The restart waits in the event loop, which this check runs until the first page is back.
        QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
        QCOMPARE(gui->isVisible(), !silent);
        controller.restartWizard();
        QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
        QCOMPARE(core->value(QStringLiteral("loads")), QStringLiteral("x"));
        // A restart forgets the fetch: the introduction page fetches again.
        QCOMPARE(fetches.count(), 1);
        // The count goes from one to two here: the restarts alone fetched nothing, and leaving the
        // introduction page did.
        gui->next();
        QCOMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
        QCOMPARE(fetches.count(), 2);
        QVERIFY(alive);
        if (!silent) {
            // The picture is for people to look at; nothing compares it. A silent window is hidden
            // and gets none.
            gui->grab().save(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/screenshots/installer-gui.png"));
        }
    }
}

// The restart page follows the run mode and asks the controller for a restart.
void tst_TabController::restartPage()
{
    QTemporaryDir directory;
    auto core = fetchingCore(BinaryMarker::Uninstaller, directory.path());
    QVERIFY(core);
    TabController controller;
    controller.setManager(core.get());
    auto *gui = new MaintenanceGui(core.get());
    controller.setGui(gui);
    // Checked before the mode is switched, while the core is still in the uninstaller mode its
    // marker gave it.
    QCOMPARE(gui->pageIds(), (QList<int>{ 0x1000, 0x3000, 0x4000, 0x6000, 0x7000, 0x8000 }));
    // The window's pages follow the core's mode. The restart page can be fetched only after this
    // switch, and setUninstaller() at the end takes it away again.
    core->setPackageManager();
    auto *page = qobject_cast<RestartPage *>(gui->page(MaintenanceGui::RestartPageId));
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("RestartPage"));
    QCOMPARE(controller.init(), 0);
    gui->next();
    // Guards the check after the restart, which would pass without any restart if the wizard had
    // never left the introduction page.
    QVERIFY(gui->currentId() != int(PackageManagerCore::Introduction));
    emit page->restart();
    QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
    gui->grab().save(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/screenshots/maintenance-gui-package-manager.png"));
    core->setUninstaller();
    QVERIFY(!gui->page(MaintenanceGui::RestartPageId));
}

// The maintenance tool's window opens as large as the installer's, whichever
// of their pages asks for the most room.
void tst_TabController::sameWindowSize()
{
    // Both lists are filled in the order of the loop: index 0 is the installer, index 1 the
    // maintenance tool.
    QList<QSize> minimumSizes;
    QList<QSize> sizes;
    for (const qint64 marker : { qint64(BinaryMarker::Installer), qint64(BinaryMarker::PackageManager) }) {
        QTemporaryDir directory;
        auto core = fetchingCore(marker, directory.path());
        QVERIFY(core);
        // As the start-up does: the installer opens on the product's welcome page.
        setUpProductFeatures(core.get());
        TabController controller;
        controller.setManager(core.get());
        PackageManagerGui *gui = nullptr;
        if (marker == BinaryMarker::Installer)
            gui = new InstallerGui(core.get());
        else
            gui = new MaintenanceGui(core.get());
        controller.setGui(gui);
        QCOMPARE(controller.init(), 0);
        QVERIFY(gui->isVisible());
        QCOMPARE(gui->currentPage()->objectName(), marker == BinaryMarker::Installer
                     ? QStringLiteral("WelcomePage") : QStringLiteral("IntroductionPage"));
        // Taken on the first page, before next() can widen the maintenance window for its
        // component list.
        minimumSizes.append(gui->minimumSize());
        sizes.append(gui->size());
        gui->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/")
                         + (marker == BinaryMarker::Installer ? QStringLiteral("installer-window.png")
                                                              : QStringLiteral("maintenance-window.png")));
        if (marker != BinaryMarker::Installer) {
            gui->next();
            QCOMPARE(gui->currentId(), int(PackageManagerCore::ComponentSelection));
            // Never smaller; wider only as far as the list's columns need.
            QCOMPARE(gui->size().expandedTo(sizes.last()), gui->size());
            // expandedTo() takes the larger width and the larger height, so the line above fails
            // if either shrank: 700x600 after 800x600 gives 800x600, which is not the current
            // size. The height may not change at all.
            QCOMPARE(gui->size().height(), sizes.last().height());
            gui->grab().save(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/screenshots/maintenance-window-components.png"));
        }
    }
    QCOMPARE(sizes.at(1), sizes.at(0));
    QCOMPARE(minimumSizes.at(1), minimumSizes.at(0));
}

void tst_TabController::aboutDialog_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("title");
    // True closes the dialog with the Escape key, false with its Close button.
    QTest::addColumn<bool>("escape");

    QTest::newRow("installer") << qint64(BinaryMarker::Installer) << "Sample SDK"
                               << "About Sample SDK installer" << false;
    // An empty product name leaves its two neighbouring spaces in the title, hence the double
    // space.
    QTest::newRow("no product name") << qint64(BinaryMarker::Installer) << QString() << "About  installer"
                                     << true;
    QTest::newRow("uninstaller") << qint64(BinaryMarker::Uninstaller) << "Sample SDK"
                                 << "About Sample SDK Maintenance Tool" << true;
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << QString() << "About  Maintenance Tool"
                             << false;
}

void tst_TabController::aboutDialog()
{
    QFETCH(qint64, marker);
    QFETCH(QString, product);
    QFETCH(QString, title);
    QFETCH(bool, escape);

    auto core = ComponentFixture::makeCore(marker);
    core->setValue(QStringLiteral("ProductName"), product);
    AboutApplicationDialog dialog(core.get());
    QCOMPARE(dialog.objectName(), QStringLiteral("AboutApplicationDialog"));
    QCOMPARE(dialog.windowTitle(), title);
    // The layout keeps the dialog at its preferred size, so the user cannot resize it.
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);

    // Joins the text of all labels. A label without text adds nothing, so one may come before the
    // label with the facts.
    QString text;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        text += label->text();
    // The macros are filled in when this test is compiled, so the check holds only if the dialog
    // reports the same version, revision and day.
    const QString facts = QStringLiteral("<h3>Built with Tavlo " TAVLO_VERSION "</h3>Based on Qt " QT_VERSION_STR
                                         "<br/><br/>Built on " __DATE__ "<br/><br/>From revision " TAVLO_SHA1
                                         "<br/><br/>");
    QVERIFY2(text.startsWith(facts), qPrintable(text));
    // __DATE__ ends in the year, as in "Jan  3 2024", so its last four characters are 2024.
    QVERIFY(text.contains(QStringLiteral(__DATE__).right(4)));
    QVERIFY(text.endsWith(QLatin1String("<br/>")));

    dialog.show();
    // The key press below is meant for a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // One row is enough for the picture; the others would overwrite the same file.
    if (QTest::currentDataTag() == QLatin1String("installer")) {
        dialog.grab().save(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/screenshots/about-dialog.png"));
    }
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    if (escape) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Close)->click();
    }
    // Escape and the Close button both end in reject(), so one signal and the Rejected result are
    // expected either way.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

// OK in the settings dialog with a changed value cancels the run, applies the
// values to the core and starts the wizard over; Cancel changes nothing.
void tst_TabController::settingsApplied()
{
    QTemporaryDir directory;
    auto core = fetchingCore(BinaryMarker::Installer, directory.path());
    QVERIFY(core);
    const QString before = core->settings().localCachePath();
    const QString after = m_directory.filePath(QStringLiteral("other-cache"));
    TabController controller;
    controller.setManager(core.get());
    auto *gui = new InstallerGui(core.get());
    controller.setGui(gui);
    QCOMPARE(controller.init(), 0);
    // Leaves the introduction page, so that staying put after Cancel and starting over after OK
    // can be told apart.
    gui->next();
    QCOMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));

    // Set up before the click, because onSettingsButtonClicked() does not return until the dialog
    // is closed. The typed x makes sure that Cancel has a change to throw away.
    answerModal<SettingsDialog>([](SettingsDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("m_cachePathLineEdit"))->setText(QStringLiteral("x"));
        dialog->reject();
    });
    controller.onSettingsButtonClicked();
    QCOMPARE(core->settings().localCachePath(), before);
    QCOMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));

    answerModal<SettingsDialog>([after](SettingsDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("m_cachePathLineEdit"))->setText(after);
        dialog->grab().save(QCoreApplication::applicationDirPath()
                            + QStringLiteral("/screenshots/settings-from-wizard.png"));
        dialog->accept();
    });
    controller.onSettingsButtonClicked();
    QCOMPARE(core->settings().localCachePath(), after);
    // Reset for the new run at once, the wizard from the event loop.
    QCOMPARE(core->status(), PackageManagerCore::Unfinished);
    QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
}

// The introduction page's fetch from a server that wants a login asks in the
// server dialog; the answered login lets the fetch go on, and the typed
// password reaches no log line.
void tst_TabController::serverLoginFromWizard()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    QTemporaryDir directory;
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("A");
    package.displayName = package.name;
    package.archives.clear();
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    // Written below site, the folder nginx serves, so that the repository answers under
    // /repository.
    QVERIFY(TestSupport::RepositoryBuilder::write(spec, directory.filePath(QStringLiteral("site/repository"))));
    NginxFixture nginx;
    nginx.setBasicAuth(QStringLiteral("user"), QStringLiteral("wizard-pw-7"));
    QVERIFY2(nginx.start(directory.filePath(QStringLiteral("site"))), qPrintable(nginx.errorString()));

    auto core = ComponentFixture::makeCore(BinaryMarker::Installer,
        { { QStringLiteral("TargetDir"), directory.filePath(QStringLiteral("target")) } });
    core->settings().setLocalCachePath(directory.filePath(QStringLiteral("cache")));
    core->setTemporaryRepositories({ nginx.url(QStringLiteral("/repository")).toString() }, true);

    DialogCredentialsPrompt prompt;
    CredentialsPrompt::setDialogPrompt(&prompt);
    // The text is global and may hold lines from an earlier use.
    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    QString site;
    {
        // The controller ends with this block while the handler is still installed, so messages
        // logged as it goes down are searched for the password too.
        TabController controller;
        controller.setManager(core.get());
        auto *gui = new InstallerGui(core.get());
        controller.setGui(gui);
        QCOMPARE(controller.init(), 0);
        // The timer lives as long as this variable, up to the end of the block. It has to be
        // running before next(), whose fetch brings up the login dialog.
        const auto answers = answerEveryModal<ServerAuthenticationDialog>([&](ServerAuthenticationDialog *dialog) {
            site = dialog->findChild<QLabel *>(QStringLiteral("siteDescription"))->text();
            dialog->findChild<QLineEdit *>(QStringLiteral("userEdit"))->setText(QStringLiteral("user"));
            dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("wizard-pw-7"));
            dialog->accept();
        });
        gui->next();
        QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
    }
    qInstallMessageHandler(previous);
    // prompt is a local variable, so its registration must not outlast it.
    CredentialsPrompt::setDialogPrompt(nullptr);
    // site stays empty if no dialog came up, so this also proves that the login was asked for.
    QCOMPARE(site, QStringLiteral("Sample repository at 127.0.0.1"));
    QVERIFY2(!loggedMessages.contains(QLatin1String("wizard-pw-7")), qPrintable(loggedMessages));
}

void tst_TabController::clearCache_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("cleared") << true << QStringLiteral("Cache cleared successfully!");
    // The wording of the failure is left open: the test only asks for some text and the critical
    // icon.
    QTest::newRow("not a cache") << false << QString();
}

// The clear button: the dialog is disabled with its busy display while the
// core clears on a worker thread, then a box tells how it went.
void tst_TabController::clearCache()
{
    QFETCH(bool, valid);
    QFETCH(QString, text);
    auto core = ComponentFixture::makeCore(BinaryMarker::Installer);
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    if (valid) {
        core->settings().setLocalCachePath(cache.path());
        // Makes a valid cache of the empty temporary directory, so that there is something to
        // clear.
        QVERIFY(core->resetLocalCache(true));
        QVERIFY(core->isValidCache());
    } else {
        // A file where the cache should be.
        const QString path = cache.filePath(QStringLiteral("file"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        core->settings().setLocalCachePath(path);
    }
    TabController controller;
    controller.setManager(core.get());
    controller.setGui(new InstallerGui(core.get()));

    QString shown;
    // NoIcon means that no box has been seen yet; the wait after the click relies on it.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as true, so the final check passes only if the box was answered and the dialog was
    // enabled again by then.
    bool dialogDisabled = true;
    answerModal<SettingsDialog>([&](SettingsDialog *dialog) {
        // Set up before the click, since the box appears while the settings dialog is still open.
        // dialog is captured by value because the outer action has ended by the time the box
        // shows; the other names refer to locals of the test.
        answerModal<QMessageBox>([&, dialog](QMessageBox *box) {
            shown = box->text();
            icon = box->icon();
            dialogDisabled = !dialog->isEnabled();
            box->done(QMessageBox::Close);
            // Closes the settings dialog as well, which lets onSettingsButtonClicked() return.
            dialog->reject();
        });
        auto *clear = dialog->findChild<QPushButton *>(QStringLiteral("m_clearPushButton"));
        // click() does nothing on a disabled button, so the button is enabled first, whatever
        // state the dialog gave it.
        clear->setEnabled(true);
        clear->click();
    });
    controller.onSettingsButtonClicked();
    // Keeps the event loop running in case the box comes up only after the call above has
    // returned.
    QTRY_VERIFY(icon != QMessageBox::NoIcon);
    QVERIFY(!dialogDisabled);
    if (valid) {
        QCOMPARE(shown, text);
        QCOMPARE(icon, QMessageBox::Information);
    } else {
        QVERIFY(!shown.isEmpty());
        QCOMPARE(icon, QMessageBox::Critical);
    }
}

// Written out instead of using a QtTest main macro, because the screenshot folder has to exist
// before the tests run: saving a picture does not create it. The QApplication comes first, since
// the folder's path and the widgets depend on it.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    tst_TabController test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tabcontroller.moc"
