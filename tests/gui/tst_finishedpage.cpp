/*
 * Drives a finished page inside a small test wizard and checks what it shows and does after each
 * kind of run. FinishWizard owns the core and the wizard: a test builds one, sets core values,
 * calls finish() with a status to step onto the finished page, then reads the page's children by
 * object name or clicks wizard buttons. The _data slots hold the tables, with expected texts built
 * around the product name and folder that FinishWizard sets. The kept-log test has to run first.
 * Screenshots land in a folder beside the test binary.
 */
#include "testwizard.h"
#include "logcollector.h"

#include "binarymarker.h"
#include "clickablelabel.h"
#include "finishedpage.h"
#include "init.h"
#include "packagemanagercore_p.h"
#include "restartpage.h"
#include "verbosewriter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace Tavlo;

namespace {

using Core = PackageManagerCore;

// A wizard with a page standing for the run before the finished page, and
// in the maintenance tool the restart page after it.
struct FinishWizard
{
    // Leaves the wizard shown on the run page, with the finished page next. The core is given its
    // mode and values before the wizard and the pages are made from it, so keep that order when
    // adding a setting that a page may read while it is built.
    explicit FinishWizard(qint64 marker, bool offline = false)
    {
        core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        if (marker != BinaryMarker::Installer)
            core->setUserSetBinaryMarker(marker);
        if (offline)
            core->setOfflineGenerator();
        core->setValue(QStringLiteral("Title"), QStringLiteral("Sample SDK"));
        core->setValue(QStringLiteral("ProductName"), QStringLiteral("Sample SDK"));
        core->setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/SampleSDK"));
        wizard = std::make_unique<TestWizard::Gui>(core.get());
        wizard->setPage(Core::PerformInstallation, new TestWizard::Page(core.get(), QStringLiteral("Run")));
        // setPage() hands the page to the wizard, so the raw page pointers are dead once the
        // wizard has been reset.
        page = new FinishedPage(core.get());
        wizard->setPage(Core::InstallationFinished, page);
        if (marker != BinaryMarker::Installer) {
            // An installer gets no restart page: the pointer stays null there, and a test that
            // spies on it has to pass another marker.
            restart = new RestartPage(core.get());
            wizard->setPage(0x8001, restart);
        }
        wizard->setStartId(Core::PerformInstallation);
        wizard->restart();
        wizard->show();
    }

    // Ends the run with the given status and steps on. The status must be set first, because
    // next() enters the finished page before it returns and the page tells the outcome it finds
    // then. The wizard has to stand on the run page when this is called.
    void finish(Core::Status status)
    {
        PackageManagerCorePrivate::get(core.get())->setStatus(status);
        wizard->next();
    }

    template <typename T>
    T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // isHidden() tells the widget's own state, whether or not its parents are on screen. The name
    // has to exist on the page, since the pointer is used unchecked.
    bool shown(const char *name) const { return !child<QWidget>(name)->isHidden(); }
    QAbstractButton *button(QWizard::WizardButton which) const { return wizard->button(which); }

    // Members are destroyed in reverse order, so the wizard goes before the core it was built on.
    // Tests that tear down by hand keep the same order.
    std::unique_ptr<PackageManagerCore> core;
    std::unique_ptr<TestWizard::Gui> wizard;
    FinishedPage *page = nullptr;
    RestartPage *restart = nullptr;
};

// Gives a null string while the file cannot be opened, which lets runsProgramOncePerClick() poll
// for notes that the script has yet to create.
QString linesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, so new tests belong after
// keptLogWholeWhenNamed(). A slot ending in _data is not a test: it fills the rows for the slot
// whose name it extends. initTestCase() runs once, before them all.
class tst_FinishedPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Tavlo::init(); }
    // First: the process's log goes out once, with the first run that ends.
    void keptLogWholeWhenNamed();
    void outcomes_data();
    void outcomes();
    void maintenanceButtons_data();
    void maintenanceButtons();
    void runsProgramOncePerClick();
    void runItDescription_data();
    void runItDescription();
    void restartPage_data();
    void restartPage();
    void runAfterRestart_data();
    void runAfterRestart();
};

// The page names the kept log of a failed installation: by then the file
// holds what the run logged, readable by the user alone.
void tst_FinishedPage::keptLogWholeWhenNamed()
{
    const QByteArray runLine = "a line the run logged before its end";
    // Logged before this test has a core, so finding the line in the file shows that the kept log
    // reaches back beyond the life of this core.
    VerboseWriter::instance()->appendLine(QString::fromLatin1(runLine));
    FinishWizard finish(BinaryMarker::Installer);
    finish.finish(Core::Canceled);
    const QString keptLog = finish.core->keptLogFileName();
    QVERIFY(finish.child<QLabel>("MessageLabel")->text().contains(keptLog.toHtmlEscaped()));
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    QTest::qWait(100);
    QVERIFY(finish.wizard->grab().save(shots + QStringLiteral("/finished-kept-log.png")));
    QFile kept(keptLog);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray content = kept.readAll();
    QVERIFY2(content.contains(runLine), content.constData());
    // Qt may report the rights of the current user beside those of the owner. Mode 0600 then reads
    // as read and write for both; the mask drops the user pair and leaves the owner pair. A group,
    // other or execute bit would survive the mask and fail the comparison.
    QCOMPARE(kept.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Leaving keeps it: nothing is removed or truncated when the core goes.
    finish.wizard.reset();
    finish.core.reset();
    QFile again(keptLog);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), content);
    // The log outlasts the core, so the test has to delete it.
    again.remove();
}

// The message column is the label's text without the sentence about the kept log; outcomes() adds
// that sentence for failed installer rows with no finished text.
void tst_FinishedPage::outcomes_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("finishedText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");      // the plain title
    QTest::addColumn<bool>("location");
    QTest::addColumn<bool>("finishTextShown");
    QTest::addColumn<bool>("runIt");

    const qint64 installer = BinaryMarker::Installer;
    const QString located = QStringLiteral("<br><br>You find your installation in this location on your computer:");
    const QString failed = QStringLiteral("Sample SDK installation was not complete or was interrupted by some reason.");
    QTest::newRow("installer success") << installer << false << int(Core::Success) << QString()
        << "Sample SDK has now been installed on your computer." + located << "Finished" << true << true << true;
    QTest::newRow("installer failure") << installer << false << int(Core::Failure) << QString() << failed
        << "Sample SDK installation was unsuccessful." << false << true << false;
    QTest::newRow("installer canceled") << installer << false << int(Core::Canceled) << QString() << failed
        << "Sample SDK installation was unsuccessful." << false << true << false;
    // A configured FinishedText wins over the outcome: it replaces the message and brings the
    // plain title and the run offer even after a failure, while the location and the closing text
    // are hidden.
    QTest::newRow("finished text after failure") << installer << false << int(Core::Failure)
        << "All is <b>well</b>." << "All is <b>well</b>." << "Finished" << false << false << true;
    QTest::newRow("offline generator") << installer << true << int(Core::Success) << QString()
        << "Offline installer has now been generated." + located << "Finished" << true << true << false;
    QTest::newRow("uninstaller") << qint64(BinaryMarker::Uninstaller) << false << int(Core::Success) << QString()
        << "Sample SDK has now been uninstalled from your computer." << "Finished" << false << true << false;
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << false << int(Core::Success) << QString()
        << "Sample SDK has now been updated on your computer." + located << "Finished" << true << true << true;
    QTest::newRow("package manager, essential update") << qint64(BinaryMarker::PackageManager) << false
        << int(Core::EssentialUpdated) << QString()
        << "Sample SDK has now been installed on your computer." + located << "Finished" << true << true << true;
    // Adding and removing components, removals only included, is told as
    // an installation; "uninstalled" belongs to removing everything.
    QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager) << false << int(Core::Success)
        << QString() << "Sample SDK has now been installed on your computer." + located << "Finished" << true
        << true << true;
}

// Mode × outcome: the message, the title, the location, the closing text
// and the offer to run the program.
void tst_FinishedPage::outcomes()
{
    QFETCH(qint64, marker);
    QFETCH(bool, offline);
    QFETCH(int, status);
    QFETCH(QString, finishedText);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, location);
    QFETCH(bool, finishTextShown);
    QFETCH(bool, runIt);

    FinishWizard finish(marker, offline);
    // Set for all rows, so a hidden run box comes from the mode or the outcome and not from an
    // unset program.
    finish.core->setValue(QStringLiteral("RunProgram"), QStringLiteral("/bin/true"));
    if (!finishedText.isEmpty())
        finish.core->setValue(QStringLiteral("FinishedText"), finishedText);
    finish.finish(Core::Status(status));
    QCOMPARE(finish.wizard->currentId(), int(Core::InstallationFinished));

    // A failed installation names the log that outlives its roll-back.
    const bool failed = finish.core->isInstaller() && (status == Core::Failure || status == Core::Canceled);
    // A finished text replaces the whole message, log sentence included. The row that has such a
    // text after a failure therefore gets failed true and failedInstaller false: it expects the
    // bare text, and the log is still removed at the end.
    const bool failedInstaller = failed && finishedText.isEmpty();
    const QString keptLog = failed ? finish.core->keptLogFileName() : QString();
    QCOMPARE(finish.child<QLabel>("MessageLabel")->text(),
             failedInstaller ? message + QStringLiteral("<br><br>The log of this run is kept in %1.").arg(keptLog)
                             : message);
    if (failedInstaller)
        QVERIFY2(QFileInfo(keptLog).isFile() && keptLog.startsWith(QDir::tempPath()), qPrintable(keptLog));
    QCOMPARE(QTextDocumentFragment::fromHtml(finish.page->title()).toPlainText(), title);
    QCOMPARE(finish.shown("LocationLabel"), location);
    if (location)
        QVERIFY(finish.child<ClickableLabel>("LocationLabel")->text().contains(QLatin1String("/opt/SampleSDK")));
    QCOMPARE(finish.shown("FinishText"), finishTextShown);
    // A line break first; the default Finish text without its accelerator.
    const QString closing = finish.child<QLabel>("FinishText")->text();
    QVERIFY2(closing.startsWith(QLatin1String("<br>Select ")) && !closing.contains(u'&')
                 && closing.endsWith(QLatin1String(" to close the Sample SDK Setup.")),
             qPrintable(closing));
    auto *box = finish.child<QCheckBox>("RunItCheckBox");
    // Offered and ticked go together: a hidden box has to be unticked too, or a choice the user
    // cannot see would stay behind.
    QCOMPARE(!box->isHidden(), runIt);
    QCOMPARE(box->isChecked(), runIt);
    if (runIt)
        QCOMPARE(box->text(), QStringLiteral("Run Sample SDK now."));
    // Holds for the two failed installer rows without a finished text: the title on the page says
    // that the installation was unsuccessful, while the page list keeps the short word.
    if (status != Core::Success && status != Core::EssentialUpdated && finishedText.isEmpty())
        QCOMPARE(finish.page->pageListTitle(), QStringLiteral("Finished"));

    const bool maintainer = finish.core->isMaintainer();
    // In the maintenance modes Cancel does the work of Finish, as maintenanceButtons() shows, so
    // it has to stay; elsewhere it is hidden here.
    QCOMPARE(!finish.button(QWizard::CancelButton)->isHidden(), maintainer);
    if (!maintainer && finish.core->isInstaller())
        QVERIFY(qobject_cast<QPushButton *>(finish.button(QWizard::FinishButton))->isDefault());
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        // The labels take the height of their new texts once the layouts
        // have run, which takes more than one pass of the event loop.
        QTest::qWait(100);
        // Row names become file names: spaces turn into hyphens and commas go, so "package
        // manager, essential update" is saved as finished-package-manager-essential-update.png.
        // Two rows must not end up with the same name.
        finish.wizard->grab().save(dir + QStringLiteral("/finished-")
                                   + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')
                                   + QStringLiteral(".png"));
    }
    if (failed) {
        // The core writes the kept log when it goes.
        finish.wizard.reset();
        finish.core.reset();
        // The name was copied before the core went. The removal has to come last, or the core
        // would write the file again on its way out.
        QFile::remove(keptLog);
    }
}

void tst_FinishedPage::maintenanceButtons_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cancelDefault");
    QTest::newRow("success") << int(Core::Success) << true;
    QTest::newRow("essential update") << int(Core::EssentialUpdated) << false;
}

// In the maintenance tool Commit restarts and Cancel finishes: it reads
// the Finish text, no longer cancels the core, and is the default button
// except after an essential update.
void tst_FinishedPage::maintenanceButtons()
{
    QFETCH(int, status);
    QFETCH(bool, cancelDefault);
    FinishWizard finish(BinaryMarker::PackageManager);
    finish.finish(Core::Status(status));
    QCOMPARE(finish.button(QWizard::CommitButton)->text(), QStringLiteral("Restart"));
    QCOMPARE(finish.button(QWizard::CancelButton)->text(), finish.wizard->defaultButtonText(QWizard::FinishButton));
    QVERIFY(finish.button(QWizard::CancelButton)->isEnabled());
    QCOMPARE(qobject_cast<QPushButton *>(finish.button(QWizard::CancelButton))->isDefault(), cancelDefault);

    // The spies start after the finished page was entered, so they count the click alone. One
    // signal from the wizard and one from the core show that it is handled once.
    QSignalSpy wizardFinish(finish.wizard.get(), &PackageManagerGui::finishButtonClicked);
    QSignalSpy coreFinish(finish.core.get(), &PackageManagerCore::finishButtonClicked);
    finish.button(QWizard::CancelButton)->click();
    QCOMPARE(wizardFinish.count(), 1);
    QCOMPARE(coreFinish.count(), 1);
    QVERIFY(!finish.wizard->isVisible());
    // Closing from here is no cancellation.
    QCOMPARE(finish.core->status(), Core::Status(status));
}

// "Run … now." starts the program on every Finish click while checked,
// once per click however often the page was entered.
void tst_FinishedPage::runsProgramOncePerClick()
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("runs.txt"));
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Appends one line per start to the file named by its first argument, so the notes count the
    // starts: two starts would leave two lines.
    file.write("#!/bin/sh\necho run >> \"$1\"\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    FinishWizard finish(BinaryMarker::Installer);
    finish.core->setValue(QStringLiteral("RunProgram"), script);
    finish.core->setValue(QStringLiteral("RunProgramArguments"), notes);
    finish.finish(Core::Success);
    // Enters the finished page a second time. If each entry added a connection to Finish without
    // dropping the last one, the single click below would start the script twice.
    finish.wizard->back();
    finish.wizard->next();
    QCOMPARE(finish.wizard->currentId(), int(Core::InstallationFinished));
    finish.button(QWizard::FinishButton)->click();
    QTRY_COMPARE(linesOf(notes), QStringLiteral("run\n"));
    QTest::qWait(300); // a second start would have written by now
    QCOMPARE(linesOf(notes), QStringLiteral("run\n"));

    // Unchecked, nothing starts.
    FinishWizard unchecked(BinaryMarker::Installer);
    // Shares the notes file with the wizard above, so the expected content stays at that one line;
    // a start from here would add a second.
    unchecked.core->setValue(QStringLiteral("RunProgram"), script);
    unchecked.core->setValue(QStringLiteral("RunProgramArguments"), notes);
    unchecked.finish(Core::Success);
    unchecked.child<QCheckBox>("RunItCheckBox")->setChecked(false);
    unchecked.button(QWizard::FinishButton)->click();
    QTest::qWait(300);
    QCOMPARE(linesOf(notes), QStringLiteral("run\n"));
}

void tst_FinishedPage::runItDescription_data()
{
    QTest::addColumn<QString>("description"); // null: none configured
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << QString() << "Run Sample SDK now.";
    QTest::newRow("naming the product") << "Start %1 and read on" << "Start Sample SDK and read on";
    QTest::newRow("without a marker") << "Open the release notes" << "Open the release notes";
    // A percent sign followed by a space is no place marker, so arg() would find nothing to fill
    // and would warn.
    QTest::newRow("a lone percent sign") << "Show the 100% guide" << "Show the 100% guide";
    // QString::arg() fills the lowest marker present, here %2, so an unconditional call would give
    // "Open part Sample SDK of the guide".
    QTest::newRow("another marker only") << "Open part %2 of the guide" << "Open part %2 of the guide";
}

// The run-it box fills the product name in only where its text asks for it,
// and a text without the marker is used as it is, without a warning.
void tst_FinishedPage::runItDescription()
{
    QFETCH(QString, description);
    QFETCH(QString, text);
    LogCollector::MessageCollector log;
    FinishWizard finish(BinaryMarker::Installer);
    finish.core->setValue(QStringLiteral("RunProgram"), QStringLiteral("/bin/true"));
    if (!description.isNull())
        finish.core->setValue(QStringLiteral("RunProgramDescription"), description);
    finish.finish(Core::Success);
    auto *box = finish.child<QCheckBox>("RunItCheckBox");
    QVERIFY(!box->isHidden());
    QCOMPARE(box->text(), text);
    // Qt's warning about an argument without a marker starts with QString::arg, so no collected
    // message may contain that name.
    for (const LogCollector::Message &message : log.messages)
        QVERIFY2(!message.text.contains(QLatin1String("QString::arg")), qPrintable(message.text));
}

void tst_FinishedPage::restartPage_data()
{
    QTest::addColumn<bool>("hardRestart");
    QTest::newRow("hard restart") << true;
    QTest::newRow("restart") << false;
}

// With a hard restart pending the wizard closes at once; otherwise Finish
// hides and the restart is asked for after the page change.
void tst_FinishedPage::restartPage()
{
    QFETCH(bool, hardRestart);
    FinishWizard finish(BinaryMarker::PackageManager);
    finish.finish(Core::Success);
    // Set after the finished page was entered, so the flag has to be read when Restart is clicked.
    finish.core->setNeedsHardRestart(hardRestart);
    QSignalSpy restarts(finish.restart, &RestartPage::restart);
    QSignalSpy accepted(finish.wizard.get(), &QDialog::accepted);
    int idAtRestart = -1;
    connect(finish.restart, &RestartPage::restart, this,
            [&] { idAtRestart = finish.wizard->currentId(); });
    finish.button(QWizard::CommitButton)->click();
    // Right after the click no restart has been asked for in either row; without a hard restart
    // the request follows from the event loop.
    QCOMPARE(restarts.count(), 0);
    if (hardRestart) {
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!finish.wizard->isVisible());
        return;
    }
    QCOMPARE(finish.wizard->currentId(), 0x8001);
    QVERIFY(finish.button(QWizard::FinishButton)->isHidden());
    QTRY_COMPARE(restarts.count(), 1);
    // The restart page was already current when the signal came, so whoever answers it can rewind
    // the wizard from there.
    QCOMPARE(idAtRestart, 0x8001);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(finish.restart->nextId(), int(Core::Introduction));
    // The Restart click gave Cancel its cancelling back.
    finish.wizard->rejectWithoutPrompt();
    QCOMPARE(finish.core->status(), Core::Canceled);
}

// The first and second columns are the outcomes of two runs on one page; the expected values
// describe the page after the second alone. Both markers are maintenance modes, since the
// installer wizard has no restart page.
void tst_FinishedPage::runAfterRestart_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("location");
    QTest::addColumn<bool>("runIt");

    const qint64 updater = BinaryMarker::Updater;
    const qint64 manager = BinaryMarker::PackageManager;
    const QString located = QStringLiteral("<br><br>You find your installation in this location on your computer:");
    const QString failed = QStringLiteral("Sample SDK installation was not complete or was interrupted by some reason.");
    const QString unsuccessful = QStringLiteral("Sample SDK installation was unsuccessful.");
    QTest::newRow("updater: canceled, then updated") << updater << int(Core::Canceled) << int(Core::Success)
        << "Sample SDK has now been updated on your computer." + located << "Finished" << true << true;
    QTest::newRow("package manager: failed, then installed") << manager << int(Core::Failure)
        << int(Core::Success) << "Sample SDK has now been installed on your computer." + located << "Finished"
        << true << true;
    // Unlike the failed installer rows of outcomes(), a failed maintenance run names no kept log,
    // so the message ends with the sentence itself.
    QTest::newRow("updater: updated, then canceled") << updater << int(Core::Success) << int(Core::Canceled)
        << failed << unsuccessful << false << false;
    QTest::newRow("updater: canceled twice") << updater << int(Core::Canceled) << int(Core::Canceled)
        << failed << unsuccessful << false << false;
}

// Restart from the finished page, then another run: the page tells that
// run's outcome alone, with nothing left of the last one.
void tst_FinishedPage::runAfterRestart()
{
    QFETCH(qint64, marker);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, location);
    QFETCH(bool, runIt);

    FinishWizard finish(marker);
    finish.core->setValue(QStringLiteral("RunProgram"), QStringLiteral("/bin/true"));
    finish.finish(Core::Status(first));
    QSignalSpy restarts(finish.restart, &RestartPage::restart);
    finish.button(QWizard::CommitButton)->click();
    // The request comes from the event loop after the page change; resetting the core and the
    // wizard before it arrived could leave it to land in the next run.
    QTRY_COMPARE(restarts.count(), 1);
    // As the application answers the restart: a fresh core run, the wizard
    // at its start again.
    finish.core->reset();
    finish.wizard->restart();
    finish.finish(Core::Status(second));
    QCOMPARE(finish.wizard->currentId(), int(Core::InstallationFinished));

    QCOMPARE(finish.child<QLabel>("MessageLabel")->text(), message);
    QCOMPARE(QTextDocumentFragment::fromHtml(finish.page->title()).toPlainText(), title);
    QCOMPARE(finish.shown("LocationLabel"), location);
    auto *box = finish.child<QCheckBox>("RunItCheckBox");
    // A canceled first run hides and unticks the box; a later success has to bring back both.
    QCOMPARE(!box->isHidden(), runIt);
    QCOMPARE(box->isChecked(), runIt);
    QCOMPARE(finish.button(QWizard::CommitButton)->text(), QStringLiteral("Restart"));
    if (QByteArray(QTest::currentDataTag()).startsWith("updater: canceled, then")) {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QTest::qWait(100); // the labels take their new heights
        QVERIFY(finish.wizard->grab().save(dir + QStringLiteral("/finished-updated-after-restart.png")));
    }
}

// Widgets are in use, so QTEST_MAIN sets up a QApplication. The class with Q_OBJECT is declared in
// a source file, hence the moc output included below.
QTEST_MAIN(tst_FinishedPage)

#include "tst_finishedpage.moc"
