/*
 * Runs one long test that installs a sample package through the wizard and then changes that
 * installation through a second wizard on the same Setup. Each step presses a button, waits for
 * the expected page id and hands the wizard to shoot(), which also checks that the right page is
 * showing and that the picture isn't blank. Before the run page is pictured nothing may spin the
 * event loop, so settle() and commit() avoid it, while press() polls and lets timers fire. The
 * steps depend on one another and on the running picture number, so they can't be reordered or run
 * singly.
 */
#include "pagefixture.h"

#include "binarymarker.h"
#include "componentmodel.h"
#include "init.h"
#include "packagemanagergui.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

using Core = PackageManagerCore;

// The layout and show requests the page change posted, handled without
// letting any timer fire (the run page starts its run from one).
void settle()
{
    // Further rounds pick up requests that were posted while earlier ones were being handled.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

// Compares every second pixel of every second row with the top left one and stops at the first
// difference. A line one pixel wide at x = 3 therefore goes unseen. The image must not be null,
// which shoot() checks first.
bool singleColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

// The installer's and then the maintenance tool's wizard over the sample
// repository, stepped through with the buttons, each page saved as a
// picture for a person to look at.
class tst_WizardScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Tavlo::init();
        // Pictures of an earlier run go first: their names carry a running number, so after a
        // change in the steps old ones would stay among the new. The directory is then made again,
        // because saving a picture doesn't create it.
        QDir(QStringLiteral(TAVLO_TEST_OUTPUT "/wizard")).removeRecursively();
        QVERIFY(QDir().mkpath(QStringLiteral(TAVLO_TEST_OUTPUT "/wizard")));
    }
    void installThenMaintain();

private:
    void shoot(PackageManagerGui *wizard, const QString &name);
    void fitsWholly(PackageManagerGui *wizard);
    void press(PackageManagerGui *wizard, QWizard::WizardButton which, int expectedId);
    void commit(PackageManagerGui *wizard);
    // Number of the next picture. It runs on across both wizards, so sorting by file name gives
    // the order of the steps: 00-introduction.png to 06-finished.png, then
    // 07-maintenance-introduction.png and on.
    int m_shot = 0;
};

void tst_WizardScreenshots::shoot(PackageManagerGui *wizard, const QString &name)
{
    settle();
    // The part of the name after the last hyphen must be the page's object name without its
    // "Page": "maintenance-minimum-componentselection" gives "componentselectionpage", compared
    // without regard to case. What stands before it only tells the pictures apart.
    QVERIFY2(wizard->currentPage()->objectName().compare(name.section(u'-', -1) + QLatin1String("page"),
                                                         Qt::CaseInsensitive) == 0,
             qPrintable(wizard->currentPage()->objectName()));
    const QString path = QStringLiteral(TAVLO_TEST_OUTPUT "/wizard/%1-%2.png")
                             .arg(m_shot++, 2, 10, QLatin1Char('0')).arg(name);
    QVERIFY(wizard->grab().save(path));
    // The picture is read back from disk, so that the file itself, and not just the result of
    // save(), is known to hold a readable image.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY2(!singleColour(image), qPrintable(path));
}

// The component list shows every column whole without scrolling sideways;
// the links above it and the space line below it are not cut.
void tst_WizardScreenshots::fitsWholly(PackageManagerGui *wizard)
{
    // The caller may just have resized the window; the sizes below are right only once the pending
    // layout requests are handled.
    settle();
    QWidget *page = wizard->currentPage();
    auto *tree = page->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
    QVERIFY(tree);
    QVERIFY2(!tree->horizontalScrollBar()->isVisible(), qPrintable(QString::number(wizard->width())));
    // Never past the screen.
    const QRect available = wizard->screen()->availableGeometry();
    QVERIFY2(wizard->width() <= available.width() && wizard->height() <= available.height(),
             qPrintable(QStringLiteral("%1x%2").arg(wizard->width()).arg(wizard->height())));
    const QHeaderView *header = tree->header();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // A column must be at least as wide as its header asks for, and its right edge must lie
        // inside the viewport: one starting at 300 and 120 wide needs a viewport of 420 or more.
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(tree->model()->headerData(column, Qt::Horizontal).toString()));
        QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                     <= tree->viewport()->width(),
                 qPrintable(tree->model()->headerData(column, Qt::Horizontal).toString()));
    }
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // A wrapping label may be narrower than its hint, since its text flows onto more lines;
        // hidden and empty labels have nothing to cut. For the rest a width below the hint means
        // cut text.
        if (!label->isVisibleTo(wizard) || label->wordWrap() || label->text().isEmpty())
            continue;
        QVERIFY2(label->width() >= label->sizeHint().width(),
                 qPrintable(label->text() + QLatin1Char(' ') + QString::number(label->width()) + QLatin1Char('<')
                            + QString::number(label->sizeHint().width())));
    }
}

void tst_WizardScreenshots::press(PackageManagerGui *wizard, QWizard::WizardButton which, int expectedId)
{
    QAbstractButton *button = wizard->button(which);
    // A click on a disabled button does nothing, so wait until the page enables it. The waiting
    // runs the event loop, as does the one for the page id after the click.
    QTRY_VERIFY(button->isEnabled());
    button->click();
    QTRY_COMPARE(wizard->currentId(), expectedId);
}

// Commit changes to the run page at once; the run begins later, from a timer.
void tst_WizardScreenshots::commit(PackageManagerGui *wizard)
{
    QAbstractButton *button = wizard->button(QWizard::CommitButton);
    QTRY_VERIFY(button->isEnabled());
    button->click();
    // Compared once, without QTRY: polling would run the event loop, the timer could fire, and the
    // picture of the run page would show a run already begun or even finished.
    QCOMPARE(wizard->currentId(), int(Core::PerformInstallation));
}

void tst_WizardScreenshots::installThenMaintain()
{
    // Outlives both wizards, so the second one finds the target directory that the first one
    // filled.
    Setup setup;
    const QString repository = QUrl::fromLocalFile(QStringLiteral(TAVLO_SAMPLE_REPOSITORY)).toString();
    {
        // The block ends the installer's wizard and core before the second pair is made. Within it
        // the core is declared first, so the wizard, which was given a pointer to it, is destroyed
        // before it.
        auto core = setup.makeCore(BinaryMarker::Installer, false);
        core->setTemporaryRepositories({ repository }, true);
        core->autoRejectMessageBoxes();
        // No installer binary to copy as the maintenance tool: a tool that
        // cannot be written would fail the run and roll it back.
        core->disableWriteMaintenanceTool();
        auto wizard = Setup::makeWizard(core.get());
        shoot(wizard.get(), QStringLiteral("introduction"));
        press(wizard.get(), QWizard::NextButton, Core::TargetDirectory);
        shoot(wizard.get(), QStringLiteral("targetdirectory"));
        press(wizard.get(), QWizard::NextButton, Core::ComponentSelection);
        shoot(wizard.get(), QStringLiteral("componentselection"));
        press(wizard.get(), QWizard::NextButton, Core::LicenseCheck);
        // Ticked before Next is pressed, as the licence has to be accepted to go on. The picture
        // is called after the page's object name, which differs from the enumerator LicenseCheck.
        wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("AcceptLicenseCheckBox"))->setChecked(true);
        shoot(wizard.get(), QStringLiteral("licenseagreement"));
        press(wizard.get(), QWizard::NextButton, Core::ReadyForInstallation);
        QCOMPARE(wizard->button(QWizard::CommitButton)->text(), QStringLiteral("&Install"));
        shoot(wizard.get(), QStringLiteral("readyforinstallation"));
        commit(wizard.get());
        shoot(wizard.get(), QStringLiteral("performinstallation"));
        // The run itself happens in this wait, the first since commit() to let timers fire; hence
        // the longer limit of 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(wizard->currentId(), int(Core::InstallationFinished), 30000);
        shoot(wizard.get(), QStringLiteral("finished"));
        QVERIFY(QFileInfo::exists(setup.path(QStringLiteral("target/bin/hello"))));
        // Finish leads to no other page, so the expected id is the one already current.
        press(wizard.get(), QWizard::FinishButton, Core::InstallationFinished);
    }

    auto core = setup.makeCore(BinaryMarker::Installer, false);
    // Set before the wizard is made. The path is now shorter: the introduction leads straight to
    // the component selection, and that to the ready page, with no target directory or licence
    // page between.
    core->setUserSetBinaryMarker(BinaryMarker::PackageManager);
    core->setTemporaryRepositories({ repository }, true);
    core->autoRejectMessageBoxes();
    auto wizard = Setup::makeWizard(core.get());
    shoot(wizard.get(), QStringLiteral("maintenance-introduction"));
    press(wizard.get(), QWizard::NextButton, Core::ComponentSelection);
    ComponentModel *model = core->defaultComponentModel();
    // Changed through the model and by component name, so the step doesn't depend on the row the
    // tree shows it in.
    model->setData(model->indexFromComponentName(QStringLiteral("sample.tools")), Qt::Unchecked,
                   Qt::CheckStateRole);
    shoot(wizard.get(), QStringLiteral("maintenance-componentselection"));
    fitsWholly(wizard.get());
    // The smallest window, then the whole screen.
    const QSize normal = wizard->size();
    wizard->resize(wizard->minimumSize());
    shoot(wizard.get(), QStringLiteral("maintenance-minimum-componentselection"));
    fitsWholly(wizard.get());
    // Without a window manager the whole screen stands for maximised.
    wizard->setGeometry(wizard->screen()->availableGeometry());
    shoot(wizard.get(), QStringLiteral("maintenance-maximised-componentselection"));
    fitsWholly(wizard.get());
    // Back to the first size, so that the remaining pages are pictured like those before the
    // resizing.
    wizard->resize(normal);
    press(wizard.get(), QWizard::NextButton, Core::ReadyForInstallation);
    QCOMPARE(wizard->button(QWizard::CommitButton)->text(), QStringLiteral("U&pdate"));
    shoot(wizard.get(), QStringLiteral("maintenance-readyforinstallation"));
    commit(wizard.get());
    shoot(wizard.get(), QStringLiteral("maintenance-performinstallation"));
    QTRY_COMPARE_WITH_TIMEOUT(wizard->currentId(), int(Core::InstallationFinished), 30000);
    // After a maintenance run the buttons trade roles: Commit offers the restart and Cancel
    // carries the text of Finish. That is why the wizard is closed below through CancelButton,
    // where the installer used FinishButton.
    QCOMPARE(wizard->button(QWizard::CommitButton)->text(), QStringLiteral("Restart"));
    QCOMPARE(wizard->button(QWizard::CancelButton)->text(), wizard->defaultButtonText(QWizard::FinishButton));
    shoot(wizard.get(), QStringLiteral("maintenance-finished"));
    // The files are checked by the run of the real executables; here the
    // installer could not store its operations beside a maintenance tool.
    wizard->button(QWizard::CancelButton)->click();
    QVERIFY(!wizard->isVisible());
}

QTEST_MAIN(tst_WizardScreenshots)

#include "tst_wizardscreenshots.moc"
