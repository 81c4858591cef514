/*
 * Runs the introduction page in a whole wizard and checks its texts, the choice of mode and the
 * fetch of package data that Next starts. A Setup holds the repository and registry files of one
 * test and makes the core, makeWizard() builds the wizard on it, and the test clicks through
 * PageFixture and reads widgets by object name. Tests write the files first, then set mode and
 * values, then make the wizard, since the page has picked its action by the time the wizard is up.
 * Fetches are counted from status signals.
 */
#include "pagefixture.h"

#include "engineaccess.h"

#include "binarymarker.h"
#include "init.h"
#include "introductionpage.h"
#include "packagemanagergui.h"

#include <QtGui/QPalette>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

IntroductionPage *introduction(PackageManagerGui *wizard)
{
    return qobject_cast<IntroductionPage *>(wizard->page(PackageManagerCore::Introduction));
}

template<typename T>
T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(QLatin1String(name));
}

// Returns the object name of the checked button, or an empty string if none is; the tests compare
// it with the name in their rows.
QString checkedAction(QWidget *page)
{
    for (const char *name : { "PackageManagerRadioButton", "UpdaterRadioButton",
                              "UninstallerRadioButton" }) {
        if (child<QRadioButton>(page, name)->isChecked())
            return QLatin1String(name);
    }
    return QString();
}

// An uninstaller is what is left when the other three questions are answered with no, so a new
// mode would be reported as one until it is added here.
QString mode(const PackageManagerCore *core)
{
    if (core->isInstaller())
        return QStringLiteral("installer");
    if (core->isUpdater())
        return QStringLiteral("updater");
    if (core->isPackageManager())
        return QStringLiteral("package manager");
    return QStringLiteral("uninstaller");
}

// Every fetch of the package tree sets the status Running once.
int fetchCount(const QSignalSpy &statusChanges)
{
    int count = 0;
    // The spy holds the other status changes too, and they are skipped: Running, Failure, Running
    // counts as 2. The spy has to exist before the click whose fetch it counts.
    for (const QList<QVariant> &arguments : statusChanges) {
        if (arguments.first().toInt() == PackageManagerCore::Running)
            ++count;
    }
    return count;
}

// Reads the label's palette and not its text. A message coloured by a font tag, as in
// noUsableRepository(), is not red to this function.
bool isRed(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

} // namespace

// Each test makes its own Setup, core and wizard, so the slots pass nothing on to one another and
// a new one may go anywhere.
class tst_IntroductionPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Tavlo::init(); }

    void texts_data();
    void texts();
    void preselection_data();
    void preselection();
    void radioSwitchesMode();
    void uninstallerSkipsFetch();
    void noUsableRepository();
    void fetchesOncePerState_data();
    void fetchesOncePerState();
    void fetchOutcomes_data();
    void fetchOutcomes();
    void forceUpdate();
    void progress();
};

void tst_IntroductionPage::texts_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("radios");

    QTest::newRow("installer") << qint64(BinaryMarker::Installer) << "Welcome"
                               << "Welcome to the Sample SDK Setup." << false;
    const QString maintenance = QStringLiteral("Select from following options, which way you want "
                                               "to proceed.");
    QTest::newRow("maintenance tool") << qint64(BinaryMarker::Uninstaller) << "Maintenance Actions"
                                      << maintenance << true;
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << "Maintenance Actions"
                             << maintenance << true;
}

// The texts of both wizards, the radio labels, and Cancel reading "&Quit"
// on this page only.
void tst_IntroductionPage::texts()
{
    QFETCH(qint64, marker);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, radios);

    Setup setup;
    QVERIFY(setup.writeRepository({ PageFixture::package(QStringLiteral("A")) }));
    auto core = setup.makeCore(marker, true);
    core->setValue(QStringLiteral("ProductName"), QStringLiteral("Sample SDK"));
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    QVERIFY(page);
    QCOMPARE(page->objectName(), "IntroductionPage");
    QCOMPARE(QTextDocumentFragment::fromHtml(page->title()).toPlainText(), title);
    QCOMPARE(child<QLabel>(page, "MessageLabel")->text(), message);
    QCOMPARE(child<QRadioButton>(page, "PackageManagerRadioButton")->text(), "&Add or remove components");
    QCOMPARE(child<QRadioButton>(page, "UpdaterRadioButton")->text(), "&Update components");
    QCOMPARE(child<QRadioButton>(page, "UninstallerRadioButton")->text(), "&Remove all components");
    QCOMPARE(child<QRadioButton>(page, "UpdaterRadioButton")->isVisible(), radios);
    QVERIFY(!child<QLabel>(page, "InformationLabel")->isVisible());
    QVERIFY(!child<QProgressBar>(page, "InformationProgressBar")->isVisible());
    QCOMPARE(wizard->button(QWizard::CancelButton)->text(), "&Quit");
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-") + QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1Char(' '), QLatin1Char('-')));

    // Leaving the page has to give Cancel its usual text back. The last check in this block keeps
    // that comparison meaningful: it would prove nothing if the usual text were "&Quit" itself.
    if (marker == BinaryMarker::Installer) {
        PageFixture::clickNext(wizard.get());
        QCOMPARE(wizard->currentId(), int(PackageManagerCore::TargetDirectory));
        QCOMPARE(wizard->button(QWizard::CancelButton)->text(),
                 wizard->defaultButtonText(QWizard::CancelButton));
        QVERIFY(wizard->defaultButtonText(QWizard::CancelButton) != QLatin1String("&Quit"));
    }
}

void tst_IntroductionPage::preselection_data()
{
    QTest::addColumn<qint64>("marker");
    // Whether the mode was asked for by the user. The last row and the one named "maintenance tool
    // with a repository" differ in this alone: asked for, removal stays chosen; not asked for, the
    // page moves on to the package manager.
    QTest::addColumn<bool>("userSet");
    QTest::addColumn<bool>("repository");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("completeUninstallation");
    QTest::addColumn<bool>("othersEnabled");

    const qint64 tool = BinaryMarker::Uninstaller;
    QTest::newRow("package manager keeps its button")
        << qint64(BinaryMarker::PackageManager) << true << true << "PackageManagerRadioButton"
        << "package manager" << false << true;
    QTest::newRow("updater keeps its button")
        << qint64(BinaryMarker::Updater) << true << true << "UpdaterRadioButton" << "updater" << false
        << true;
    QTest::newRow("maintenance tool with a repository")
        << tool << false << true << "PackageManagerRadioButton" << "package manager" << false << true;
    // With no repository nothing can be added or updated, so removal is the one action left
    // enabled.
    QTest::newRow("maintenance tool without a repository")
        << tool << false << false << "UninstallerRadioButton" << "uninstaller" << true << false;
    QTest::newRow("removal chosen on the command line")
        << tool << true << true << "UninstallerRadioButton" << "uninstaller" << true << true;
}

void tst_IntroductionPage::preselection()
{
    QFETCH(qint64, marker);
    QFETCH(bool, userSet);
    QFETCH(bool, repository);
    QFETCH(QString, checked);
    QFETCH(QString, mode);
    QFETCH(bool, completeUninstallation);
    QFETCH(bool, othersEnabled);

    Setup setup;
    QVERIFY(setup.writeRepository({ PageFixture::package(QStringLiteral("A")) }));
    // The core begins as the bare maintenance tool in every row; a marker asked for by the user is
    // laid over it before the wizard is made, because the page settles the choice while the wizard
    // comes up.
    auto core = setup.makeCore(BinaryMarker::Uninstaller, repository);
    if (userSet)
        core->setUserSetBinaryMarker(marker);
    else if (marker == BinaryMarker::Updater)
        core->setUpdater();
    else if (marker == BinaryMarker::PackageManager)
        core->setPackageManager();
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());

    QCOMPARE(checkedAction(page), checked);
    // The local variable of the same name hides the helper, hence the leading colons.
    QCOMPARE(::mode(core.get()), mode);
    // Read from the engine behind the core: the checked button, the mode and this flag have to
    // agree, or the tool could show one action and carry out another.
    QCOMPARE(TestSupport::engineOf(*core)->m_completeUninstall, completeUninstallation);
    QCOMPARE(child<QRadioButton>(page, "PackageManagerRadioButton")->isEnabled(), othersEnabled);
    QCOMPARE(child<QRadioButton>(page, "UpdaterRadioButton")->isEnabled(), othersEnabled);
    QVERIFY(child<QRadioButton>(page, "UninstallerRadioButton")->isEnabled());
    if (!othersEnabled)
        PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-offline-maintenance"));
}

// A click switches the core's mode at once and rebuilds the page list.
void tst_IntroductionPage::radioSwitchesMode()
{
    Setup setup;
    QVERIFY(setup.writeRepository({ PageFixture::package(QStringLiteral("A")) }));
    auto core = setup.makeCore(BinaryMarker::Uninstaller, true);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    // Starts after the wizard has come up, so the preselection is not counted.
    QSignalSpy changed(page, &IntroductionPage::packageManagerCoreTypeChanged);
    auto *list = wizard->findChild<QListWidget *>(QStringLiteral("PageListWidget"));
    QVERIFY(list);

    // The page starts on the package manager, so the round begins with another button: clicking
    // the checked one would change nothing. It passes the uninstaller and ends where it began.
    const QList<std::pair<const char *, QString>> steps = {
        { "UpdaterRadioButton", QStringLiteral("updater") },
        { "UninstallerRadioButton", QStringLiteral("uninstaller") },
        { "PackageManagerRadioButton", QStringLiteral("package manager") },
    };
    for (const auto &step : steps) {
        // Emptied before each click, so that entries found afterwards come from the rebuild that
        // this click set off.
        list->clear();
        QRadioButton *radio = child<QRadioButton>(page, step.first);
        // On the indicator: a radio button takes clicks on its box and text only.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QCOMPARE(::mode(core.get()), step.second);
        QVERIFY2(list->count() > 0, step.first);
    }
    // A switch unchecks one button and checks another, yet it has to be told once: three clicks,
    // three signals.
    QCOMPARE(changed.count(), 3);
    // The uninstaller step asked for complete removal; going back to the package manager has to
    // take that back, or the flag would contradict the chosen action.
    QVERIFY(!TestSupport::engineOf(*core)->m_completeUninstall);
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-maintenance-actions"));
}

void tst_IntroductionPage::uninstallerSkipsFetch()
{
    Setup setup;
    // No repository, so removal is preselected and Next goes straight to the ready page: removing
    // needs no package data.
    auto core = setup.makeCore(BinaryMarker::Uninstaller, false);
    auto wizard = Setup::makeWizard(core.get());
    QCOMPARE(checkedAction(introduction(wizard.get())), "UninstallerRadioButton");
    QSignalSpy status(core.get(), &PackageManagerCore::statusChanged);
    PageFixture::clickNext(wizard.get());
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::ReadyForInstallation));
    QCOMPARE(fetchCount(status), 0);
}

void tst_IntroductionPage::noUsableRepository()
{
    Setup setup;
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    QSignalSpy status(core.get(), &PackageManagerCore::statusChanged);
    // The check for a repository comes before the fetch: the page stays, Next is disabled and the
    // status does not turn to Running.
    PageFixture::clickNext(wizard.get());
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::Introduction));
    QCOMPARE(child<QLabel>(page, "ErrorLabel")->text(),
             "<font color=\"red\">At least one valid and enabled repository required for this "
             "action to succeed.</font>");
    QVERIFY(!page->isComplete());
    QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
    QCOMPARE(fetchCount(status), 0);
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-no-repository"));
}

void tst_IntroductionPage::fetchesOncePerState_data()
{
    QTest::addColumn<qint64>("marker");
    // What happens between going back and the second Next: nothing when empty, resetFetchedState()
    // for "reset", the core's signal about changed network settings for "network".
    QTest::addColumn<QString>("between");
    // Counted over both clicks: 1 means that the second Next used what the first had fetched, 2
    // that it fetched again.
    QTest::addColumn<int>("fetches");

    for (const qint64 marker : { qint64(BinaryMarker::Installer), qint64(BinaryMarker::PackageManager) }) {
        const QString prefix = marker == BinaryMarker::Installer ? "installer, " : "package manager, ";
        QTest::newRow(qPrintable(prefix + "back and next")) << marker << "" << 1;
        QTest::newRow(qPrintable(prefix + "fetched state reset")) << marker << "reset" << 2;
        QTest::newRow(qPrintable(prefix + "network settings changed")) << marker << "network" << 2;
    }
}

// Next fetches once per fetched state; going back and on again does not.
void tst_IntroductionPage::fetchesOncePerState()
{
    QFETCH(qint64, marker);
    QFETCH(QString, between);
    QFETCH(int, fetches);

    Setup setup;
    QVERIFY(setup.writeRepository({ PageFixture::package(QStringLiteral("A")) }));
    QVERIFY(ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")), { QStringLiteral("A") }));
    auto core = setup.makeCore(BinaryMarker::Installer, true);
    if (marker == BinaryMarker::PackageManager)
        core->setUserSetBinaryMarker(marker);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    QSignalSpy status(core.get(), &PackageManagerCore::statusChanged);

    PageFixture::clickNext(wizard.get());
    QCOMPARE(fetchCount(status), 1);
    QVERIFY(wizard->currentId() != int(PackageManagerCore::Introduction));
    wizard->back();
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::Introduction));
    if (between == QLatin1String("reset"))
        page->resetFetchedState();
    else if (between == QLatin1String("network"))
        emit core->coreNetworkSettingsChanged();
    PageFixture::clickNext(wizard.get());
    QCOMPARE(fetchCount(status), fetches);
    QVERIFY(wizard->currentId() != int(PackageManagerCore::Introduction));
}

void tst_IntroductionPage::fetchOutcomes_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("repositoryExists");
    // An asterisk accepts any text that is not empty and equals the core's own error. MISSING is
    // replaced by the address of the second repository, which is known once the test has its
    // folder.
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("secondMissing"); // a second repository that cannot be read

    QTest::newRow("installer, repository missing") << qint64(BinaryMarker::Installer) << false
                                                   << "*" << true << false;
    QTest::newRow("updater, repository missing") << qint64(BinaryMarker::Updater) << false << "*"
                                                 << true << false;
    // Finding nothing to update is no failure: the text is not red, but the page stays all the
    // same, as there is nothing to go on with.
    QTest::newRow("updater, nothing to update") << qint64(BinaryMarker::Updater) << true
                                                << "<b>No updates available.</b>" << false << false;
    // The answer of one repository is not all: the other is named, with why.
    QTest::newRow("updater, nothing to update, second repository missing") << qint64(BinaryMarker::Updater)
        << true << "<b>No updates available.</b><br>Cannot read the repository MISSING: " << false << true;
}

// A fetch that cannot go on keeps the page; the text is red exactly when
// the core's status is Failure.
void tst_IntroductionPage::fetchOutcomes()
{
    QFETCH(qint64, marker);
    QFETCH(bool, repositoryExists);
    QFETCH(QString, error);
    QFETCH(bool, red);
    QFETCH(bool, secondMissing);

    Setup setup;
    // The registry's A has version 1.0: the repository offers no update.
    TestSupport::RepositoryPackage installed = PageFixture::package(QStringLiteral("A"));
    installed.version = QStringLiteral("1.0");
    // Without this the core is still made to use the repository, but nothing is there to read.
    if (repositoryExists)
        QVERIFY(setup.writeRepository({ installed }));
    QVERIFY(ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")), { QStringLiteral("A") }));
    auto core = setup.makeCore(BinaryMarker::Installer, true);
    const QString missing = QUrl::fromLocalFile(setup.path(QStringLiteral("missing"))).toString();
    if (secondMissing)
        core->setTemporaryRepositories({ setup.repositoryUrl(), missing }, true);
    if (marker != BinaryMarker::Installer)
        core->setUserSetBinaryMarker(marker);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());

    PageFixture::clickNext(wizard.get());
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::Introduction));
    const auto *label = child<QLabel>(page, "ErrorLabel");
    // With a second repository the fixed part is compared as a beginning, since the reason after
    // it can vary. MISSING has 7 characters and is replaced in that beginning, so the length check
    // asks for more than 7 characters of reason behind it: a text that breaks off after the colon
    // fails.
    if (error == QLatin1String("*"))
        QVERIFY2(!label->text().isEmpty() && label->text() == core->error(), qPrintable(label->text()));
    else if (secondMissing)
        QVERIFY2(label->text().startsWith(QString(error).replace(QLatin1String("MISSING"), missing))
                     && label->text().size() > error.size() + missing.size(), qPrintable(label->text()));
    else
        QCOMPARE(label->text(), error);
    QCOMPARE(core->status() == PackageManagerCore::Failure, red);
    QCOMPARE(isRed(label), red);
    QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
    // After the fetch the maintenance page must offer its actions again, with the progress bar put
    // away, so that the user can choose another one. An installer shows no such buttons.
    if (marker != BinaryMarker::Installer) {
        QVERIFY(child<QRadioButton>(page, "UpdaterRadioButton")->isVisible());
        QVERIFY(child<QRadioButton>(page, "UpdaterRadioButton")->isEnabled());
        QVERIFY(!child<QProgressBar>(page, "InformationProgressBar")->isVisible());
    }
    // The label takes the height of its new text once the layouts have run.
    QTest::qWait(100);
    // The comma goes together with its space, and first: "updater, nothing to update" becomes
    // "updater-nothing to update" and then "updater-nothing-to-update". Replacing the spaces first
    // would leave the comma in the file name.
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-") + QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1String(", "), QLatin1String("-"))
                                                  .replace(QLatin1Char(' '), QLatin1Char('-')));
}

// An installed component whose update is essential: the user is sent to
// the update action, and the text survives the page's reset.
void tst_IntroductionPage::forceUpdate()
{
    Setup setup;
    TestSupport::RepositoryPackage update = PageFixture::package(QStringLiteral("E"));
    // A higher version than the registry's and the Essential element make this an update that has
    // to come before other changes.
    update.version = QStringLiteral("2.0");
    update.releaseDate = QStringLiteral("2099-01-01");
    update.extraElements.append({ QStringLiteral("Essential"), QStringLiteral("true") });
    QVERIFY(setup.writeRepository({ update }));
    QVERIFY(ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")), { QStringLiteral("E") }));
    auto core = setup.makeCore(BinaryMarker::Installer, true);
    core->setUserSetBinaryMarker(BinaryMarker::PackageManager);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    const auto *label = child<QLabel>(page, "ErrorLabel");
    const QString text = QStringLiteral("There is an important update available. Please select "
                                        "'Update components' first");

    PageFixture::clickNext(wizard.get());
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::Introduction));
    QCOMPARE(core->status(), PackageManagerCore::ForceUpdate);
    QCOMPARE(label->text(), text);
    QVERIFY(core->isPackageManager()); // the switch is queued
    // QTRY_VERIFY runs the event loop, which delivers the queued switch; the plain check above it
    // shows that clickNext() returned before that.
    QTRY_VERIFY(core->isUpdater());
    QCOMPARE(checkedAction(page), "UpdaterRadioButton");
    // The switch resets the page, so the message has to outlast that or be put back afterwards;
    // hence the second look at it, with polling.
    QTRY_COMPARE(label->text(), text);
    QVERIFY(!isRed(label));
    QVERIFY(!child<QRadioButton>(page, "PackageManagerRadioButton")->isEnabled());
    QVERIFY(wizard->button(QWizard::NextButton)->isEnabled());
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-force-update"));

    // Entering again keeps the package manager away until the state is reset.
    QMetaObject::invokeMethod(page, "entering");
    QVERIFY(!child<QRadioButton>(page, "PackageManagerRadioButton")->isEnabled());
    page->resetFetchedState();
    // The reset drops the remembered demand and entering() then sets the buttons anew; the test
    // needs both steps, in this order.
    page->entering();
    QVERIFY(child<QRadioButton>(page, "PackageManagerRadioButton")->isEnabled());
}

// No fetch runs here: the core's signals are emitted by hand, which shows that the page is
// connected to them.
void tst_IntroductionPage::progress()
{
    Setup setup;
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    auto wizard = Setup::makeWizard(core.get());
    IntroductionPage *page = introduction(wizard.get());
    auto *bar = child<QProgressBar>(page, "InformationProgressBar");
    // The total comes first, so that 10 falls into the range 0 to 40; the bar then stands at a
    // quarter.
    emit core->metaJobTotalProgress(40);
    emit core->metaJobProgress(10);
    emit core->metaJobInfoMessage(QStringLiteral("Retrieving meta information from remote repository..."));
    QCOMPARE(bar->maximum(), 40);
    QCOMPARE(bar->value(), 10);
    QCOMPARE(child<QLabel>(page, "InformationLabel")->text(),
             "Retrieving meta information from remote repository...");
    page->showMetaInfoUpdate();
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("introduction-fetching"));
    // Leaving resets the bar to a busy indicator.
    page->leaving();
    // A QProgressBar whose minimum and maximum are both 0 shows a moving display instead of a
    // share, so the numbers of one fetch do not carry over into the next.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(tst_IntroductionPage)

#include "tst_introductionpage.moc"
