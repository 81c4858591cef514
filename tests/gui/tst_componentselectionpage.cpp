/*
 * Tests the component selection page, for the larger part inside a real wizard over a repository
 * written to disk. Short text lines become packages through packageFrom(), SelectionWizard writes
 * them out and presses Next up to the page, and the tests then work its widgets, found by object
 * name. Results are read from the tree through shownRows(), from the links and Next, or from the
 * questions in the log. Several settings take effect on entering the page, so tests go back and
 * press Next after changing one. Pages tested without a wizard get entering() called by hand.
 */
#include "pagefixture.h"
#include "testwizard.h"

#include "binarymarker.h"
#include "categorycombobox.h"
#include "componentmodel.h"
#include "componentselectionpage.h"
#include "componentselectionpage_p.h"
#include "init.h"
#include "libarchivearchive.h"
#include "logcollector.h"
#include "messageboxhandler.h"
#include "packagemanagergui.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <functional>

using namespace Tavlo;
using PageFixture::Setup;

namespace Tavlo {

// The tests put answers in place of the page's file dialog.
template <auto Member>
struct PagePrivateAccess
{
    // Defined as a friend inside the template, the function becomes a member of the namespace once
    // the template is instantiated, with Member fixed to the pointer given there. The page keeps
    // owning what is returned.
    friend ComponentSelectionPagePrivate *privateOf(ComponentSelectionPage &page)
    {
        return (page.*Member).get();
    }
};
// Access rules are not applied to the names in an explicit instantiation, so the page's d_ptr may
// be named here though it is not public. The same line brings the body of privateOf() into being.
template struct PagePrivateAccess<&ComponentSelectionPage::d_ptr>;
// A function declared only as a friend is hidden from ordinary name lookup; this declaration makes
// it visible.
ComponentSelectionPagePrivate *privateOf(ComponentSelectionPage &page);

} // namespace Tavlo

namespace {

// name[:display name][;default][;forced][;virtual][;expanded][;newer|current]
TestSupport::RepositoryPackage packageFrom(const QString &line)
{
    // "G1:Group one;default" splits into "G1:Group one" and "default": the name is G1 and the
    // display name "Group one". The first field has to be the name; the flags after it may come in
    // any order, and an unknown one is ignored.
    const QStringList fields = line.split(u';');
    TestSupport::RepositoryPackage package = PageFixture::package(fields.first().section(u':', 0, 0));
    package.displayName = fields.first().contains(u':') ? fields.first().section(u':', 1) : package.name;
    package.isDefault = fields.contains(QLatin1String("default"));
    // Forced and expanded have no field set here; they go into the package description as extra
    // elements.
    if (fields.contains(QLatin1String("forced")))
        package.extraElements.append({ QStringLiteral("ForcedInstallation"), QStringLiteral("true") });
    package.isVirtual = fields.contains(QLatin1String("virtual"));
    if (fields.contains(QLatin1String("expanded")))
        package.extraElements.append({ QStringLiteral("ExpandedByDefault"), QStringLiteral("true") });
    // Newer than the installed 1.0: an update.
    if (fields.contains(QLatin1String("newer")))
        package.version = QStringLiteral("2.0.0");
    else if (fields.contains(QLatin1String("current")))
        package.version = QStringLiteral("1.0");
    // With neither "newer" nor "current" the version stays the one a RepositoryPackage starts
    // with.
    return package;
}

// The dots in the names make the tree: G2.c.d lies under G2.c, and that under G2. G1 has one
// default child and one that is not, so it starts partly checked. The texts are picked for the
// search patterns, with "ab" at two depths.
const QStringList scTree = {
    "G1:Group one;default", "G1.a:xxabcxx;default", "G1.b:plain",
    "G2:Group two;expanded", "G2.c:xabx", "G2.c.d:deep ab",
    "R:Required;forced", "V:Hidden;virtual;default",
};

// An installation of A, B and the forced F; A has an update, C is new.
const QStringList scMaintained = { "A:Alpha;newer", "B:Beta;current", "C:Gamma",
                                   "F:Fixed;forced;current" };
// C is left out, which makes it the new component, and the versions in the repository decide that
// A has an update and B has none.
const QStringList scMaintainedInstalled = { "A", "B", "F" };

// The rows the tree shows, depth first: indentation by depth, "+" after an
// expanded row.
QStringList shownRows(const QTreeView *view, const QModelIndex &parent = {}, int depth = 0)
{
    // Goes down into expanded rows alone, so a closed branch shows its top row and nothing of what
    // it holds. "xabx" with its child closed gives "  xabx", and opened gives "  xabx+" followed
    // by "    deep ab".
    QStringList rows;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        // The indexes come from the view's own model, as isExpanded() knows no others. Column 0 is
        // the one that carries the children.
        const QModelIndex index = model->index(row, 0, parent);
        // Both are asked, so that a row marked as expanded but without children gets no "+".
        const bool expanded = view->isExpanded(index) && model->hasChildren(index);
        rows.append(QString(depth * 2, QLatin1Char(' ')) + index.data().toString()
                    + (expanded ? QStringLiteral("+") : QString()));
        if (expanded)
            rows += shownRows(view, index, depth + 1);
    }
    return rows;
}

// An installer or maintenance wizard on the component selection page.
struct SelectionWizard : PageFixture::Wizard
{
    // Needed beside the constructor below, which would otherwise take the default one away.
    SelectionWizard() = default;
    // A constructor cannot return the result of start(), so tests that use this one check ready()
    // next.
    SelectionWizard(Setup &setup, qint64 marker) { start(setup, marker); }

    // Hides the start() of the base, which takes finished packages. Tests that need dependencies,
    // which the line format cannot express, call Wizard::start() by its full name; page and tree
    // then stay null. The installed list has no effect for the installer, as the base writes a
    // registry for the other run modes only.
    bool start(Setup &setup, qint64 marker, const QStringList &packages = scTree,
               const QStringList &installed = { QStringLiteral("G1") })
    {
        QList<TestSupport::RepositoryPackage> written;
        for (const QString &line : packages)
            written.append(packageFrom(line));
        // The base writes the repository and, for the maintenance tool, the registry before it
        // makes the core and the wizard; walking comes last, since it presses buttons of that
        // wizard.
        if (!Wizard::start(setup, written, marker, installed)
            || !walkTo(PackageManagerCore::ComponentSelection)) {
            return false;
        }
        // Looked up after the walk, so that both pointers are set only when the page was reached.
        page = qobject_cast<ComponentSelectionPage *>(wizard->page(PackageManagerCore::ComponentSelection));
        tree = page->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
        return true;
    }

    // True when start() succeeded and the page is the current one. It is asked again after Back
    // and Next, to show that the wizard did return.
    bool ready() const
    {
        return page && wizard && wizard->currentId() == PackageManagerCore::ComponentSelection;
    }
    // Null when the page has no child of that name; callers use the result unchecked.
    QWidget *link(const char *name) const { return page->findChild<QWidget *>(QLatin1String(name)); }

    // Neither pointer is owned here: the page belongs to the wizard or, for the uninstaller in
    // checkStates(), to a pointer of the test.
    ComponentSelectionPage *page = nullptr;
    QTreeView *tree = nullptr;
};

// Walks to the component page and unticks names there: the text of the
// note label of that name as shown, "hidden: " and its text when hidden,
// "missing" when the page has no such label.
QString noteAfterUnticking(SelectionWizard &selection, const QStringList &names, const QString &labelName)
{
    // The walk is done here because the callers start the wizard through the base, which stops at
    // the first page.
    if (!selection.walkTo(PackageManagerCore::ComponentSelection))
        return QStringLiteral("no component page");
    // Takes component names such as "A", not the display names the tree shows, and goes through
    // the core instead of the tree's boxes.
    for (const QString &name : names)
        selection.core->deselectComponent(name);
    // Asked of the wizard, since selection.page is null after a start through the base.
    const auto *label = selection.wizard->page(PackageManagerCore::ComponentSelection)->findChild<QLabel *>(labelName);
    if (!label)
        return QStringLiteral("missing");
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false
    // because of a hidden parent.
    return label->isHidden() ? QStringLiteral("hidden: ") + label->text() : label->text();
}

// What noteAfterUnticking() gives for a note; an empty one is hidden.
QString shownNote(const QString &note)
{
    // The result is the prefix with nothing behind it, so a hidden label that still holds an old
    // text does not compare equal.
    return note.isEmpty() ? QStringLiteral("hidden: ") : note;
}

} // namespace

// A slot ending in _data fills a table, and QtTest runs the slot named without that ending once
// for each row. Every test builds its own Setup, so no repository, registry or HOME is shared
// between rows.
class tst_ComponentSelectionPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Tavlo::init();
        // Message box questions are read back from the debug lines of this category, so the tests
        // that count questions need it switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    }
    // The setting is static and would outlive the row that changed it. QtTest calls cleanup()
    // after failed rows as well, so a reset here cannot be skipped.
    void cleanup() { PackageManagerCore::setNoForceInstallation(false); }

    void subtitles_data();
    void subtitles();
    void checkStates_data();
    void checkStates();
    void removalNote_data();
    void removalNote();
    void installationNote_data();
    void installationNote();
    void emptyModel();
    void brokenScriptKeepsPage();
    void calculationFails_data();
    void calculationFails();
    void search_data();
    void search();
    void searchEmptyOnEntry();
    void visitStartsClosed();
    void messagesOfOtherPages();
    void offlineInstaller();
    void archives();
    void archiveFetched();
    void leavingReportsSelection();
    void columns_data();
    void columns();
    void descriptionLinks_data();
    void descriptionLinks();
    void categories();
};

void tst_ComponentSelectionPage::subtitles_data()
{
    // The values put in later have to be of exactly this type, hence the qint64 casts in the rows.
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("essential");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("resetLink");

    QTest::newRow("installer") << qint64(BinaryMarker::Installer) << false
                               << "Please select the components you want to install." << "Default";
    QTest::newRow("uninstaller") << qint64(BinaryMarker::Uninstaller) << false
                                 << "Please select the components you want to uninstall." << "Reset";
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << false
                             << "Please select the components you want to update." << "Reset";
    QTest::newRow("updater after an essential update")
        << qint64(BinaryMarker::Updater) << true
        << "Mandatory components need to be updated first before you can select other "
           "components to update." << "Reset";
    QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager) << false
                                     << "Select the components to install. Deselect installed "
                                        "components to uninstall them.\nAny components already "
                                        "installed will not be updated." << "Reset";
}

void tst_ComponentSelectionPage::subtitles()
{
    QFETCH(qint64, marker);
    QFETCH(bool, essential);
    QFETCH(QString, subtitle);
    QFETCH(QString, resetLink);

    Setup setup;
    // No repository is needed: the texts depend on the run mode and the essential update, not on
    // components.
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    if (marker != BinaryMarker::Installer)
        core->setUserSetBinaryMarker(marker);
    // Set before entering(), where the page picks its texts.
    core->setFoundEssentialUpdate(essential);
    ComponentSelectionPage page(core.get());
    // No wizard is there to enter the page, so the test does it.
    page.entering();
    // Titles may carry markup. Going through a document fragment leaves the plain text, so the
    // comparison does not depend on the style around it.
    QCOMPARE(QTextDocumentFragment::fromHtml(page.subTitle()).toPlainText(), subtitle);
    QCOMPARE(QTextDocumentFragment::fromHtml(page.title()).toPlainText(), "Select Components");
    // The link for restoring has the object name "Default" in the installer and "Reset" in the
    // other modes, so finding it checks which of the two was made.
    QVERIFY(page.findChild<QWidget *>(resetLink));
    // Restoring is for the installer and the package manager only.
    const bool canReset = marker == BinaryMarker::Installer || marker == BinaryMarker::PackageManager;
    // Without components the link may be disabled for other reasons too, so nothing is claimed for
    // the modes that can restore.
    if (!canReset)
        QVERIFY(!page.findChild<QWidget *>(resetLink)->isEnabled());
}

void tst_ComponentSelectionPage::checkStates_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("noForce");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("links"); // All, None, Default or Reset: 1 enabled
    QTest::addColumn<bool>("complete");

    // Named as qint64 so that the rows below need no cast.
    const qint64 installer = BinaryMarker::Installer;
    // "xxabcxx" and the forced "Required" start ticked and "plain" does not: there is something
    // left to tick and something to untick, while the defaults are already in place. That gives 1,
    // 1 and 0.
    QTest::newRow("installer: entering") << installer << false << QStringList() << "110" << true;
    // Nothing is left to tick, so the first digit falls to 0, and the selection now differs from
    // the defaults, so the last becomes 1.
    QTest::newRow("installer: all") << installer << false << QStringList{ "SelectAll" } << "011"
                                    << true;
    QTest::newRow("installer: all, then default")
        << installer << false << QStringList{ "SelectAll", "Default" } << "110" << true;
    // Only the forced component stays checked: nothing left for "None".
    QTest::newRow("installer: none") << installer << false << QStringList{ "SelectNone" } << "101"
                                     << true;
    // Without forced installations the forced component goes too.
    QTest::newRow("installer: none without forced installations")
        << installer << true << QStringList{ "SelectNone" } << "101" << false;

    // The installed components are checked; leaving them so is nothing to do.
    const qint64 manager = BinaryMarker::PackageManager;
    // A and B are ticked and C is not, which leaves both first links on; nothing was changed, so
    // there is nothing to reset and Next is off.
    QTest::newRow("package manager: entering") << manager << false << QStringList() << "110"
                                               << false;
    QTest::newRow("package manager: all") << manager << false << QStringList{ "SelectAll" }
                                          << "011" << true;
    // Unticking installed components is work to do, a removal, so Next is possible here although
    // nothing new is chosen.
    QTest::newRow("package manager: none") << manager << false << QStringList{ "SelectNone" }
                                           << "101" << true;
    QTest::newRow("package manager: none, then reset")
        << manager << false << QStringList{ "SelectNone", "Reset" } << "110" << false;

    // Only the update is listed, and checked.
    const qint64 updater = BinaryMarker::Updater;
    QTest::newRow("updater: entering") << updater << false << QStringList() << "010" << true;
    // With the one update unticked nothing remains to be done, so Next goes off.
    QTest::newRow("updater: none") << updater << false << QStringList{ "SelectNone" } << "101"
                                   << false;
    QTest::newRow("updater: none, then all")
        << updater << false << QStringList{ "SelectNone", "SelectAll" } << "010" << true;

    const qint64 uninstaller = BinaryMarker::Uninstaller;
    // Here a ticked box means that the component stays. On entry everything is ticked, so nothing
    // would be removed and Next is off.
    QTest::newRow("uninstaller: entering") << uninstaller << false << QStringList() << "010"
                                           << false;
    // The registry keeps the forced component's box, so "None" stays offered.
    QTest::newRow("uninstaller: none") << uninstaller << false << QStringList{ "SelectNone" }
                                       << "111" << true;
}

// What the links offer and whether Next is possible, after each action.
void tst_ComponentSelectionPage::checkStates()
{
    QFETCH(qint64, marker);
    QFETCH(bool, noForce);
    QFETCH(QStringList, actions);
    QFETCH(QString, links);
    QFETCH(bool, complete);

    // Set before the core exists, so that it holds when the packages are loaded and the boxes get
    // their first state.
    PackageManagerCore::setNoForceInstallation(noForce);
    Setup setup;
    const bool installer = marker == BinaryMarker::Installer;
    SelectionWizard selection;
    // Declared after selection, so it is destroyed first: the page uses the core that selection
    // owns.
    std::unique_ptr<ComponentSelectionPage> alone;
    if (marker == BinaryMarker::Uninstaller) {
        // The wizard goes from the introduction straight to the removal;
        // the page is entered on its own over the installed tree.
        QVERIFY(ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")),
                                                { "A", "B", "F|||f" }));
        // The core passes through three modes: made as an installer, switched to package manager
        // to read the installed tree, and turned into the uninstaller just before the page is
        // entered.
        selection.core = setup.makeCore(BinaryMarker::Installer, false);
        selection.core->setUserSetBinaryMarker(BinaryMarker::PackageManager);
        // The page's models take the tree the fetch builds.
        alone.reset(new ComponentSelectionPage(selection.core.get()));
        QVERIFY(selection.core->fetchLocalPackagesTree());
        selection.core->setUserSetBinaryMarker(marker);
        alone->show();
        // The mouse clicks below need a window on the screen; in the other branch makeWizard()
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(alone.get()));
        alone->entering();
        // Filling the two members by hand lets the rest of the test, link() included, work alike
        // for both branches.
        selection.page = alone.get();
        selection.tree = alone->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
    } else {
        // The installer gets the tree with groups; the updater and the package manager get the
        // flat list with its registry.
        QVERIFY(selection.start(setup, marker, installer ? scTree : scMaintained,
                                installer ? QStringList{ QStringLiteral("G1") } : scMaintainedInstalled));
        QVERIFY(selection.ready());
    }
    // The names are object names of links, clicked in the row's order. The click goes near the
    // upper left corner; without a point it would go to the middle of the widget.
    for (const QString &action : actions)
        QTest::mouseClick(selection.link(qPrintable(action)), Qt::LeftButton, {}, QPoint(2, 2));
    // Puts the three states into one string in the order of the "links" column, so that one
    // comparison covers them: "101" means that the middle one, "SelectNone", is disabled.
    QString enabled;
    for (const char *name : { "SelectAll", "SelectNone", installer ? "Default" : "Reset" })
        enabled += selection.link(name)->isEnabled() ? u'1' : u'0';
    // Collected for the failure message alone. The numbers are Qt's check states, 0 unchecked, 1
    // partly and 2 checked, so an entered installer shows "Group one=1".
    QStringList rows;
    for (int row = 0; row < selection.tree->model()->rowCount(); ++row) {
        const QModelIndex index = selection.tree->model()->index(row, 0);
        rows.append(index.data().toString() + u'='
                    + QString::number(index.data(Qt::CheckStateRole).toInt()));
    }
    QVERIFY2(enabled == links, qPrintable(enabled + QStringLiteral(" with ") + rows.join(u',')));
    QCOMPARE(selection.page->isComplete(), complete);
    // Next has to follow isComplete(); the page on its own has no such button.
    if (!alone)
        QCOMPARE(selection.wizard->button(QWizard::NextButton)->isEnabled(), complete);
    // One picture per run mode, from its row without actions. The tag "package manager: entering"
    // is cut at the colon and becomes "package-manager".
    if (actions.isEmpty())
        PageFixture::saveScreenshot(alone ? static_cast<QWidget *>(alone.get()) : selection.wizard.get(),
            QStringLiteral("component-selection-%1").arg(QString::fromLatin1(QTest::currentDataTag())
                .section(u':', 0, 0).replace(u' ', u'-')));
}

void tst_ComponentSelectionPage::removalNote_data()
{
    QTest::addColumn<QStringList>("deselected");
    QTest::addColumn<QString>("note"); // empty: hidden

    // The notes quote display names, while the rows name components by A, B and so on.
    const QString beta = QStringLiteral("\"Beta\" is removed too: it depends on \"Alpha\".");
    const QString gamma = QStringLiteral("\"Gamma\" is removed too: it depends on \"Beta\".");
    QTest::newRow("nothing deselected") << QStringList() << QString();
    // Beta goes because of Alpha, and Gamma in turn because of Beta, so the note follows the chain
    // and gives the nearest reason for each.
    QTest::newRow("the base") << QStringList{ "A" } << beta + QStringLiteral("<br>") + gamma;
    // Alpha stays installed: the note looks at what needs the deselected component, not at what
    // that one needs.
    QTest::newRow("the middle") << QStringList{ "B" } << gamma;
    // What the user deselected is no news.
    QTest::newRow("the base and the middle") << QStringList{ "A", "B" } << gamma;
    QTest::newRow("what nothing depends on") << QStringList{ "D" } << QString();
}

// The installed chain C on B on A, and D alone: a deselected component
// names, under the tree, each one still ticked that goes along and why.
void tst_ComponentSelectionPage::removalNote()
{
    QFETCH(QStringList, deselected);
    QFETCH(QString, note);

    QList<TestSupport::RepositoryPackage> packages;
    for (const QString &line : { "A:Alpha;current", "B:Beta;current", "C:Gamma;current", "D:Delta;current" })
        packages.append(packageFrom(line));
    // The dependencies are set by position, so the order of the lines above matters: packages[1]
    // is B and packages[2] is C.
    packages[1].dependencies = QStringList{ QStringLiteral("A") };
    packages[2].dependencies = QStringList{ QStringLiteral("B") };
    Setup setup;
    SelectionWizard selection;
    // The registry holds the installed components' dependencies.
    QVERIFY(selection.Wizard::start(setup, packages, BinaryMarker::PackageManager, { "A", "B|A", "C|B", "D" }));
    // One comparison covers both the text and whether the label is shown.
    QCOMPARE(noteAfterUnticking(selection, deselected, QStringLiteral("RemovalNoteLabel")), shownNote(note));
    if (deselected == QStringList{ QStringLiteral("A") })
        PageFixture::saveScreenshot(selection.wizard.get(), QStringLiteral("component-selection-removal-note"));
}

void tst_ComponentSelectionPage::installationNote_data()
{
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QString>("note"); // empty: hidden
    QTest::addColumn<QStringList>("installed"); // what the summary installs

    const QString alpha = QStringLiteral("\"Alpha\" is installed anyway: \"Beta\" depends on it.");
    const QString beta = QStringLiteral("\"Beta\" is installed anyway: \"Gamma\" depends on it.");
    // V is in the list without having been ticked, because D depends on it.
    QTest::newRow("nothing unticked") << QStringList() << QString() << QStringList{ "A", "B", "C", "D", "V" };
    QTest::newRow("the base") << QStringList{ "A" } << alpha << QStringList{ "A", "B", "C", "D", "V" };
    QTest::newRow("the middle") << QStringList{ "B" } << beta << QStringList{ "A", "B", "C", "D", "V" };
    // Gamma is still ticked and needs Beta, and Beta needs Alpha. The component nearest to the
    // ticked one is named first, so the lines run the other way round from the removal note.
    QTest::newRow("the base and the middle") << QStringList{ "A", "B" } << beta + QStringLiteral("<br>") + alpha
                                             << QStringList{ "A", "B", "C", "D", "V" };
    // A and B are defaults of their own and stay ticked, so they are installed without C and need
    // no note.
    QTest::newRow("the top") << QStringList{ "C" } << QString() << QStringList{ "A", "B", "D", "V" };
    // No ticked component needs any of the three, so they are really left out and no note appears.
    QTest::newRow("the whole chain") << QStringList{ "A", "B", "C" } << QString() << QStringList{ "D", "V" };
    // A hidden component has no box to untick.
    QTest::newRow("what a hidden one needs") << QStringList{ "D" } << QString() << QStringList{ "A", "B", "C" };
}

// The chain C on B on A, and D on the hidden V: a component unticked while
// a ticked one needs it is named under the tree with the one that needs
// it, as the summary installs it all the same.
void tst_ComponentSelectionPage::installationNote()
{
    QFETCH(QStringList, unticked);
    QFETCH(QString, note);
    QFETCH(QStringList, installed);

    QList<TestSupport::RepositoryPackage> packages;
    for (const QString &line : { "A:Alpha;default", "B:Beta;default", "C:Gamma;default", "D:Delta;default",
                                 "V:Hidden;virtual" }) {
        packages.append(packageFrom(line));
    }
    // By position again: B needs A, C needs B, and D needs the virtual V.
    packages[1].dependencies = QStringList{ QStringLiteral("A") };
    packages[2].dependencies = QStringList{ QStringLiteral("B") };
    packages[3].dependencies = QStringList{ QStringLiteral("V") };
    Setup setup;
    SelectionWizard selection;
    QVERIFY(selection.Wizard::start(setup, packages, BinaryMarker::Installer));
    QCOMPARE(noteAfterUnticking(selection, unticked, QStringLiteral("InstallationNoteLabel")), shownNote(note));
    // Sorted, as the expected lists are in alphabetical order. The core's own result is compared,
    // so the note and what is really going to be installed are checked against the same selection.
    QStringList names = selection.core->componentsToInstallNames().values();
    names.sort();
    QCOMPARE(names, installed);
    // The one row with two lines in the note.
    if (unticked == QStringList{ QStringLiteral("A"), QStringLiteral("B") }) {
        // The label takes the height of its two lines once the layouts ran.
        QTest::qWait(100);
        PageFixture::saveScreenshot(selection.wizard.get(), QStringLiteral("component-selection-installation-note"));
    }
}

// A component script that fails when loaded on Next: the "Error" box with
// the script's message, and the page stays.
void tst_ComponentSelectionPage::brokenScriptKeepsPage()
{
    Setup setup;
    TestSupport::RepositoryPackage broken = PageFixture::package(QStringLiteral("Broken"));
    // With postLoad the script is loaded later than the package data, so the wizard can still
    // reach the page and the failure comes on the Next click.
    broken.extraXml = QStringLiteral("<Script postLoad=\"true\">broken.qs</Script>");
    broken.metaFiles.append({ QStringLiteral("broken.qs"),
                              QByteArray("function Component() { throw new Error(\"no way through\"); }\n") });
    PageFixture::Wizard selection;
    QVERIFY(selection.start(setup, { broken }, BinaryMarker::Installer));
    // Answered in advance, because nobody is there to close the box and the click would not
    // return.
    selection.core->setMessageBoxAutomaticAnswer(QStringLiteral("Error"), QMessageBox::Ok);
    QVERIFY(selection.walkTo(PackageManagerCore::ComponentSelection));
    // Created after the walk, so that only what the click below asks is counted.
    LogCollector::MessageCollector log;
    PageFixture::clickNext(selection.wizard.get());
    // The wizard must not have moved on, although Next was enabled and pressed.
    QCOMPARE(selection.wizard->currentId(), int(PackageManagerCore::ComponentSelection));
    const QStringList asked = log.questions(QStringLiteral("Error"));
    // Also guards the next line: a failed comparison ends the test before first() is called on an
    // empty list.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QLatin1String("no way through")), qPrintable(asked.first()));
}

void tst_ComponentSelectionPage::calculationFails_data()
{
    QTest::addColumn<qint64>("marker");
    // Empty when entering the page is enough to fail.
    QTest::addColumn<QString>("uncheck"); // the click that fails
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("mend"); // the clicks that resolve again

    // The script adds a dependency nothing provides once the wizard moves
    // on, after the tree was checked: entering the page cannot resolve.
    QTest::newRow("installer: dependency added by a script")
        << qint64(BinaryMarker::Installer) << QString()
        << "Cannot find missing dependency \"Gone\" for \"S\"." << QStringList{ "Scripted" };
    // Removing what an installed forced component needs is impossible.
    QTest::newRow("package manager: needed by a forced component")
        << qint64(BinaryMarker::PackageManager) << "Base"
        << "Impossible dependency resolution detected. Forced install component \"F\" would be "
           "uninstalled because its dependency \"B\" is marked for uninstallation with reason: "
           "\"Deselected Components:\"."
        << QStringList{ "Extra", "Base" };
}

// The box "CalculateComponentsError" names the failure; Next stays disabled
// until a later change resolves.
void tst_ComponentSelectionPage::calculationFails()
{
    QFETCH(qint64, marker);
    QFETCH(QString, uncheck);
    QFETCH(QString, error);
    QFETCH(QStringList, mend);

    Setup setup;
    QList<TestSupport::RepositoryPackage> packages;
    if (marker == BinaryMarker::Installer) {
        TestSupport::RepositoryPackage scripted = packageFrom(QStringLiteral("S:Scripted;default"));
        scripted.scriptFile = QStringLiteral("scripted.qs");
        // The flag keeps the script from adding "Gone" again on later page changes.
        scripted.scriptText = "function Component() {\n"
                              "    var added = false;\n"
                              "    installer.currentPageChanged.connect(function() {\n"
                              "        if (!added)\n"
                              "            component.addDependency(\"Gone\");\n"
                              "        added = true;\n"
                              "    });\n"
                              "}\n";
        // "Plain" stays ticked when "Scripted" is unticked later, so there is still something to
        // install and the page can become complete.
        packages = { scripted, packageFrom(QStringLiteral("P:Plain;default")) };
    } else {
        // B and F come from PageFixture::package() and are default components; "Extra" is made
        // from a line without "default" and starts unticked.
        packages = { PageFixture::package(QStringLiteral("B")), packageFrom(QStringLiteral("E:Extra")),
                     PageFixture::package(QStringLiteral("F"), { QStringLiteral("B") }) };
        // The tree and the clicks use display names, while the error quotes the name "B".
        packages[0].displayName = QStringLiteral("Base");
        packages[2].extraElements.append({ QStringLiteral("ForcedInstallation"), QStringLiteral("true") });
    }
    PageFixture::Wizard selection;
    // In the second registry entry F depends on B and carries the mark of a forced component. The
    // installer row ignores the list.
    QVERIFY(selection.start(setup, packages, marker, { QStringLiteral("B"), QStringLiteral("F|B||f") }));
    auto *page = qobject_cast<ComponentSelectionPage *>(
        selection.wizard->page(PackageManagerCore::ComponentSelection));
    // Flips the box of the row with that text through the model, as a click would. A row that is
    // partly checked becomes checked.
    const auto clickRow = [&](const QString &name) {
        auto *tree = page->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
        // Searches from the first top row down through the whole tree and stops at the first hit,
        // so the names used must be unique in it.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0),
            Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        const Qt::CheckState state = Qt::CheckState(found.first().data(Qt::CheckStateRole).toInt());
        tree->model()->setData(found.first(), state == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                               Qt::CheckStateRole);
    };

    // The box is shown for real, to be looked at; then it is closed.
    QStringList shown;
    // The box runs an event loop of its own and blocks the code that opened it, so it has to be
    // closed from a timer that fires inside that loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer also fires while there is no box, or one that is not on the screen yet; both
        // are left for the next round.
        if (!box || !box->isVisible())
            return;
        if (shown.isEmpty()) {
            PageFixture::saveScreenshot(box, QStringLiteral("component-selection-calculation-error-%1")
                .arg(QLatin1String(marker == BinaryMarker::Installer ? "installer" : "package-manager")));
        }
        // Title and text are noted before the click closes the box, so the list also tells how
        // often one appeared.
        shown.append(box->windowTitle() + QStringLiteral(": ") + box->text());
        box->buttons().first()->click();
    });
    // An interval of 0 fires whenever the event loop has nothing else to do. It must run before
    // the walk, since the installer row fails on entering.
    closer.start(0);
    // Made before the walk for the same reason: the installer's question is asked while the page
    // is entered.
    LogCollector::MessageCollector log;
    QVERIFY(selection.walkTo(PackageManagerCore::ComponentSelection));
    // In the row with a click to make, entering itself has to resolve without a question.
    if (!uncheck.isEmpty()) {
        QVERIFY(log.questions(QStringLiteral("CalculateComponentsError")).isEmpty());
        clickRow(uncheck);
    }
    QCOMPARE(selection.wizard->currentId(), int(PackageManagerCore::ComponentSelection));
    // The log and the closed boxes have to agree on one failure; a repeated calculation with the
    // same error would show up in both.
    QCOMPARE(log.questions(QStringLiteral("CalculateComponentsError")).size(), 1);
    QCOMPARE(shown, QStringList{ QStringLiteral("Error: ") + error });
    QVERIFY(!page->isComplete());
    QVERIFY(!selection.wizard->button(QWizard::NextButton)->isEnabled());

    // The package manager needs both clicks. Ticking "Base" again removes the conflict but alone
    // would put back the installed state, which is nothing to do; "Extra" adds something to
    // install. The timer is still running here, in case a box comes up while "Base" is unticked.
    for (const QString &row : mend)
        clickRow(row);
    closer.stop();
    QVERIFY(page->isComplete());
    QVERIFY(selection.wizard->button(QWizard::NextButton)->isEnabled());
}

// A model without components disables the links and calculates nothing.
void tst_ComponentSelectionPage::emptyModel()
{
    Setup setup;
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    // Made before the two signals below, so that the page hears of the reset.
    ComponentSelectionPage page(core.get());
    // A fetch that brought no components.
    emit core->startAllComponentsReset();
    emit core->finishAllComponentsReset({});
    // The spy starts after the reset, so a count of 0 speaks of entering() alone.
    QSignalSpy calculated(core.get(), &PackageManagerCore::aboutCalculateComponentsToInstall);
    page.entering();
    QCOMPARE(calculated.count(), 0);
    for (const char *name : { "SelectAll", "SelectNone", "Default" })
        QVERIFY2(!page.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!page.isComplete());
}

void tst_ComponentSelectionPage::search_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("rows");

    // The star stands for any text between: "xxabcxx" has an "a" with a "c" behind it. "Group one"
    // does not match itself and is shown as the parent of the match.
    QTest::newRow("wildcard inside the text") << "a*c"
                                              << QStringList{ "Group one+", "  xxabcxx" };
    // Only the paths to the deepest matches open: "xabx" matches but holds
    // a deeper match, so it is open and "deep ab" is shown.
    QTest::newRow("plain text anywhere")
        << "ab" << QStringList{ "Group one+", "  xxabcxx", "Group two+", "  xabx+", "    deep ab" };
    QTest::newRow("ignores case") << "PLAIN" << QStringList{ "Group one+", "  plain" };
    QTest::newRow("no match") << "zzz" << QStringList();
}

void tst_ComponentSelectionPage::search()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, rows);

    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    // The first row and the one expanded by default are open.
    const QStringList start = { "Group one+", "  plain", "  xxabcxx", "Group two+", "  xabx",
                                "Required" };
    // "Hidden" has no row, as it is virtual, and "xabx" has no "+", as its child is not open.
    QVERIFY2(shownRows(selection.tree) == start, qPrintable(shownRows(selection.tree).join(u'|')));

    auto *field = selection.page->findChild<QLineEdit *>(QStringLiteral("SearchLineEdit"));
    field->setText(pattern);
    // Read straight after setText(): the filter has to work at once, without a pass through the
    // event loop.
    QCOMPARE(shownRows(selection.tree), rows);
    if (pattern == QLatin1String("ab"))
        PageFixture::saveScreenshot(selection.wizard.get(), QStringLiteral("component-selection-search"));

    // Clearing opens the current row's path and the default ones again.
    field->clear();
    QCOMPARE(shownRows(selection.tree), start);
}

void tst_ComponentSelectionPage::searchEmptyOnEntry()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    auto *field = selection.page->findChild<QLineEdit *>(QStringLiteral("SearchLineEdit"));
    // The text has to be there before leaving; otherwise the field would be empty at the end in
    // any case.
    field->setText(QStringLiteral("ab"));
    selection.wizard->back();
    // Enters the same page object a second time, so the pointer to the field is still good.
    PageFixture::clickNext(selection.wizard.get());
    QVERIFY(selection.ready());
    QCOMPARE(field->text(), QString());
}

// Rows the user opened are closed again on the next visit; the first row
// and the default ones open.
void tst_ComponentSelectionPage::visitStartsClosed()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    const QStringList start = shownRows(selection.tree);
    const QModelIndexList opened = selection.tree->model()->match(selection.tree->model()->index(0, 0),
        Qt::DisplayRole, QStringLiteral("xabx"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    // Makes sure that the row exists before first() is used.
    QCOMPARE(opened.size(), 1);
    selection.tree->expand(opened.first());
    // The four spaces stand for depth two, below "Group two" and "xabx".
    QVERIFY(shownRows(selection.tree).contains(QLatin1String("    deep ab")));
    selection.wizard->back();
    PageFixture::clickNext(selection.wizard.get());
    QVERIFY(selection.ready());
    // The whole list is compared, so the rows that should be open again are checked together with
    // the one that should be closed.
    QCOMPARE(shownRows(selection.tree), start);
}

void tst_ComponentSelectionPage::messagesOfOtherPages()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    auto *label = selection.page->findChild<QLabel *>(QStringLiteral("CompressedInstallLabel"));
    // Emitted by hand in place of a running fetch. This first message shows that the label does
    // follow the signal while the page is current.
    emit selection.core->metaJobInfoMessage(QStringLiteral("here"));
    QCOMPARE(label->text(), "here");
    selection.wizard->back();
    emit selection.core->metaJobInfoMessage(QStringLiteral("elsewhere"));
    // The old text has to stay: messages sent while another page is current are not for this
    // label.
    QCOMPARE(label->text(), "here");
}

// The button makes the run an offline generation and goes on; coming back
// makes it an ordinary installation again.
void tst_ComponentSelectionPage::offlineInstaller()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    auto *button = selection.page->findChild<QPushButton *>(QStringLiteral("CreateOfflineInstallerButton"));
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(selection.core->isOfflineGenerator());
    // Compared with "greater than", as the click may pass over pages and the exact one does not
    // matter.
    QVERIFY(selection.wizard->currentId() > int(PackageManagerCore::ComponentSelection));
    selection.wizard->back();
    // Goes back as many pages as it takes, for the same reason.
    while (selection.wizard->currentId() > int(PackageManagerCore::ComponentSelection))
        selection.wizard->back();
    QVERIFY(selection.ready());
    QVERIFY(!selection.core->isOfflineGenerator());

    // Never in the maintenance tool.
    Setup other;
    // The second Setup has put HOME in its own folder. Locals are destroyed in reverse order, so
    // it gives HOME back to the first Setup, and that one restores the original.
    SelectionWizard tool(other, BinaryMarker::PackageManager);
    QVERIFY(tool.ready());
    QVERIFY(!tool.page->findChild<QPushButton *>(QStringLiteral("CreateOfflineInstallerButton"))->isVisible());
}

// Local archives: a cancelled dialog changes nothing; an archive that is no
// repository is reported.
void tst_ComponentSelectionPage::archives()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    auto *button = selection.page->findChild<QPushButton *>(QStringLiteral("BrowseVmpkButton"));
    QVERIFY(!button->isVisible());
    // The heading is found by its text among the labels of the page.
    QLabel *advanced = nullptr;
    for (QLabel *label : selection.page->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Advanced"))
            advanced = label;
    }
    QVERIFY(advanced);
    // The offline button alone shows the heading.
    QVERIFY(advanced->isVisible());
    // The change shows on the next visit, so the test goes back and enters the page again.
    selection.page->setAllowCreateOfflineInstaller(false);
    selection.wizard->back();
    PageFixture::clickNext(selection.wizard.get());
    // With neither button offered, the heading has nothing to stand over.
    QVERIFY(!advanced->isVisible());

    selection.core->setAllowCompressedRepositoryInstall(true);
    selection.wizard->back();
    PageFixture::clickNext(selection.wizard.get());
    QVERIFY(selection.ready());
    QVERIFY(button->isVisible());
    QVERIFY(advanced->isVisible());
    PageFixture::saveScreenshot(selection.wizard.get(), QStringLiteral("component-selection-advanced"));

    QStringList answer;
    // The lambda holds a reference, so assigning to answer later changes what the next click gets.
    // The empty list stands for a cancelled dialog.
    privateOf(*selection.page)->m_chooseArchives = [&answer] { return answer; };
    LogCollector::MessageCollector log;
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(log.questions(QStringLiteral("FailToFetchPackages")).isEmpty());
    QVERIFY(button->isEnabled());

    const QString bogus = setup.path(QStringLiteral("board.7z"));
    QFile file(bogus);
    // The file has to exist and hold something, so that the failure comes from its content and not
    // from a missing file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not an archive") > 0);
    file.close();
    answer = QStringList{ bogus };
    // Set after the first click, which must not ask anything.
    MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("FailToFetchPackages"),
                                                      QMessageBox::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    // The collector has been running since before the first click, so one question in total
    // belongs to the second.
    QCOMPARE(log.questions(QStringLiteral("FailToFetchPackages")).size(), 1);
    QVERIFY(button->isEnabled());
    // The tree has to come back after a failed fetch too.
    QVERIFY(selection.tree->isVisible());
}

// A chosen repository archive is fetched behind the busy panel and its
// components join the tree.
void tst_ComponentSelectionPage::archiveFetched()
{
    Setup setup;
    TestSupport::RepositorySpec board;
    // K is not in scTree, so its row can come from the archive alone.
    board.packages = { packageFrom(QStringLiteral("K:Board kit")) };
    const QString source = setup.path(QStringLiteral("board"));
    QVERIFY(TestSupport::RepositoryBuilder::write(board, source));
    QStringList entries;
    // Hands the contents of the folder to the archive, not the folder itself.
    for (const QFileInfo &entry : QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        entries.append(entry.absoluteFilePath());
    const QString archivePath = setup.path(QStringLiteral("board.7z"));
    LibArchiveArchive archive(archivePath);
    QVERIFY2(archive.create(entries), qPrintable(archive.errorString()));

    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    selection.core->setAllowCompressedRepositoryInstall(true);
    selection.wizard->back();
    PageFixture::clickNext(selection.wizard.get());
    QVERIFY(selection.ready());
    // The starting point: without it the check at the end could pass for a row that was there
    // before.
    QVERIFY(!shownRows(selection.tree).contains(QLatin1String("Board kit")));

    auto *busy = selection.page->findChild<QLabel *>(QStringLiteral("CompressedInstallLabel"));
    QList<bool> busyShown;
    // Looks at the page each time the core reports progress, that is in the middle of the fetch:
    // the busy label has to be shown and the tree hidden.
    connect(selection.core.get(), &PackageManagerCore::metaJobInfoMessage, this,
            [&] { busyShown.append(busy->isVisible() && !selection.tree->isVisible()); });
    privateOf(*selection.page)->m_chooseArchives = [&archivePath] { return QStringList{ archivePath }; };
    LogCollector::MessageCollector log;
    auto *button = selection.page->findChild<QPushButton *>(QStringLiteral("BrowseVmpkButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(log.questions(QStringLiteral("FailToFetchPackages")).isEmpty());
    // At least one message must have come, or the next check would pass on an empty list.
    QVERIFY(!busyShown.isEmpty());
    QVERIFY(!busyShown.contains(false));
    QVERIFY(selection.tree->isVisible());
    QVERIFY(button->isEnabled());
    QVERIFY2(shownRows(selection.tree).contains(QLatin1String("Board kit")),
             qPrintable(shownRows(selection.tree).join(u'|')));
    PageFixture::saveScreenshot(selection.wizard.get(), QStringLiteral("component-selection-archive"));
}

void tst_ComponentSelectionPage::leavingReportsSelection()
{
    Setup setup;
    SelectionWizard selection(setup, BinaryMarker::Installer);
    QVERIFY(selection.ready());
    // In place before the click, as the signal is sent while the page is being left.
    QSignalSpy selected(selection.page, &ComponentSelectionPage::componentsSelected);
    PageFixture::clickNext(selection.wizard.get());
    QCOMPARE(selected.count(), 1);
    // The signal carries a set of component pointers, whose order is not fixed; names are taken
    // and sorted to compare them.
    QStringList names;
    for (const Component *component : selected.first().first().value<QSet<Component *>>())
        names.append(component->name());
    names.sort();
    // The partly checked group and the hidden virtual component are not
    // among the checked ones of the tree.
    QCOMPARE(names, (QStringList{ "G1.a", "R" }));
}

void tst_ComponentSelectionPage::columns_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<QString>("config");
    // Column numbers written in a row: "02345" means that of the six columns number 1, the action
    // column, is hidden.
    QTest::addColumn<QString>("shown"); // the visible columns
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("detailsWidth");

    const QString action = QStringLiteral("<InstallActionColumnVisible>true</InstallActionColumnVisible>");
    const qint64 installer = BinaryMarker::Installer;
    const qint64 manager = BinaryMarker::PackageManager;
    QTest::newRow("installer") << installer << "" << "0" << false << 200;
    QTest::newRow("installer with the action column") << installer << action << "01" << false << 200;
    QTest::newRow("package manager") << manager << "" << "02345" << true << 200;
    QTest::newRow("package manager with the action column") << manager << action << "012345" << true
                                                            << 200;
    // A quarter of 399 is below 100, so the lower limit applies; 1000 in the next row gives 250.
    QTest::newRow("narrow wizard") << installer << "<WizardDefaultWidth>399</WizardDefaultWidth>"
                                   << "0" << false << 100;
    QTest::newRow("wide wizard") << installer << "<WizardDefaultWidth>1000</WizardDefaultWidth>"
                                 << "0" << false << 250;
}

// The tree's columns follow the configuration and the run mode; the
// details column is a quarter of the default width, 100 pixels at least.
void tst_ComponentSelectionPage::columns()
{
    QFETCH(qint64, marker);
    QFETCH(QString, config);
    QFETCH(QString, shown);
    QFETCH(bool, header);
    QFETCH(int, detailsWidth);

    Setup setup;
    QList<TestSupport::RepositoryPackage> packages;
    for (const QString &line : scTree)
        packages.append(packageFrom(line));
    // The steps of Wizard::start() are done by hand here, as the configuration has to be replaced
    // between making the core and fetching.
    QVERIFY(setup.writeRepository(packages));
    QVERIFY(ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")), { QStringLiteral("G1") }));
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    // configure() writes its file into this folder and returns without a word if it cannot, so the
    // folder has to exist.
    QDir().mkpath(setup.path(QStringLiteral("config")));
    TestWizard::configure(core.get(), setup.path(QStringLiteral("config")), config);
    // configure() replaces the settings as a whole, and with them the cache path makeCore() had
    // set, so path and repository are given after it.
    core->settings().setLocalCachePath(setup.path(QStringLiteral("cache")));
    core->setTemporaryRepositories({ setup.repositoryUrl() }, true);
    // The mode has to be right before the fetch and before the page is made, as the columns depend
    // on it.
    if (marker != BinaryMarker::Installer)
        core->setUserSetBinaryMarker(marker);
    QVERIFY(core->fetchRemotePackagesTree());

    ComponentSelectionPage page(core.get());
    page.show();
    page.entering();
    auto *tree = page.findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
    QString visible;
    for (int column = 0; column < 6; ++column) {
        if (!tree->isColumnHidden(column))
            visible += QString::number(column);
    }
    QCOMPARE(visible, shown);
    QCOMPARE(!tree->isHeaderHidden(), header);
    // Found without a name, so this is the first grid layout below the page.
    auto *grid = page.findChild<QGridLayout *>();
    QVERIFY(grid);
    // Column 1 of the grid holds the details; its minimum width is what the configuration decides.
    QCOMPARE(grid->columnMinimumWidth(1), detailsWidth);
}

void tst_ComponentSelectionPage::descriptionLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");

    QTest::newRow("https") << "https://example.org/board" << true;
    QTest::newRow("mailto") << "mailto:support@example.org" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "smb://host/share/run.desktop" << false;
}

// Descriptions come from repositories: their links go through the filter.
void tst_ComponentSelectionPage::descriptionLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);

    Setup setup;
    TestSupport::RepositoryPackage described = packageFrom(QStringLiteral("D:Described;default"));
    // The link goes through the repository into the description, the way a package would bring it.
    described.description = QStringLiteral("See <a href=\"%1\">the board</a>.").arg(url);
    PageFixture::Wizard selection;
    QVERIFY(selection.start(setup, { described }, BinaryMarker::Installer));
    QVERIFY(selection.walkTo(PackageManagerCore::ComponentSelection));
    auto *page = qobject_cast<ComponentSelectionPage *>(
        selection.wizard->page(PackageManagerCore::ComponentSelection));
    auto *label = page->findChild<QLabel *>(QStringLiteral("ComponentDescriptionLabel"));
    QVERIFY(label->text().contains(url));
    // A label that opened links itself would bypass the page; with this off it just emits
    // linkActivated.
    QVERIFY(!label->openExternalLinks());

    PageFixture::UrlRecorder recorder;
    const QStringList schemes = { "https", "mailto", "file", "smb" };
    // Every scheme in the table is routed to the recorder, the refused ones too. Nothing reaches
    // the desktop, and a link let through by mistake would be counted.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    emit label->linkActivated(url);
    // The handlers are registered for the whole process and the recorder is a local object, so
    // they have to go before it does.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(recorder.urls.size(), opened ? 1 : 0);
}

// The category box is built once, in display-name order; a change
// enables the categories in the core and fetches again with the buttons
// disabled.
void tst_ComponentSelectionPage::categories()
{
    Setup setup;
    QList<TestSupport::RepositoryPackage> packages;
    for (const QString &line : scTree)
        packages.append(packageFrom(line));
    QVERIFY(setup.writeRepository(packages));
    // Two more repositories, one for each category, with a component each: "Old one" and "New one"
    // in the tree tell which category was fetched.
    TestSupport::RepositorySpec archive;
    archive.packages = { packageFrom(QStringLiteral("X:Old one")) };
    QVERIFY(TestSupport::RepositoryBuilder::write(archive, setup.path(QStringLiteral("archive"))));
    TestSupport::RepositorySpec beta;
    beta.packages = { packageFrom(QStringLiteral("Y:New one")) };
    QVERIFY(TestSupport::RepositoryBuilder::write(beta, setup.path(QStringLiteral("beta"))));
    // Builds the element of one category. The arguments are put in together by one arg() call, so
    // a percent sign in the address of a folder is not taken for a place marker.
    const auto category = [&setup](const char *name, const char *preselected, const char *folder) {
        return QStringLiteral("<RemoteRepositories><DisplayName>%1</DisplayName>"
                              "<Preselected>%2</Preselected><Repository><Url>%3</Url></Repository>"
                              "</RemoteRepositories>")
            .arg(QLatin1String(name), QLatin1String(preselected),
                 QUrl::fromLocalFile(setup.path(QLatin1String(folder))).toString());
    };

    auto core = setup.makeCore(BinaryMarker::Installer, false);
    QDir().mkpath(setup.path(QStringLiteral("config")));
    // Beta is written before Archive on purpose for the check of the order: the box has to list
    // Archive first.
    TestWizard::configure(core.get(), setup.path(QStringLiteral("config")),
        QStringLiteral("<RemoteRepositories><Repository><Url>%1</Url></Repository></RemoteRepositories>"
                       "<RepositoryCategories>%2%3</RepositoryCategories>")
            .arg(setup.repositoryUrl(), category("Beta", "true", "beta"),
                 category("Archive", "false", "archive")));
    core->settings().setLocalCachePath(setup.path(QStringLiteral("cache")));
    auto wizard = Setup::makeWizard(core.get());
    // Two clicks lead to the page, and the categories that are preselected are fetched by then.
    PageFixture::clickNext(wizard.get());
    PageFixture::clickNext(wizard.get());
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::ComponentSelection));
    QWidget *page = wizard->currentPage();
    auto *box = page->findChild<CategoryComboBox *>(QStringLiteral("CategoryGroupBox"));
    QVERIFY(box);
    QCOMPARE(box->placeholderText(), "Show");
    // Follows the Preselected values: "true" for Beta and "false" for Archive.
    QCOMPARE(box->checkedItems(), QStringList{ "Beta" });
    QCOMPARE(box->uncheckedItems(), QStringList{ "Archive" });
    auto *tree = page->findChild<QTreeView *>(QStringLiteral("ComponentsTreeView"));
    QVERIFY(shownRows(tree).contains(QLatin1String("New one")));
    QVERIFY(!shownRows(tree).contains(QLatin1String("Old one")));

    // While the fetch runs, Next and Back cannot be pressed.
    QList<bool> buttonsDuringFetch;
    // Notes true if either button could be pressed at a message, so a single true in the list is a
    // failure.
    connect(core.get(), &PackageManagerCore::metaJobInfoMessage, this, [&] {
        buttonsDuringFetch.append(wizard->button(QWizard::NextButton)->isEnabled()
                                  || wizard->button(QWizard::BackButton)->isEnabled());
    });
    // Set before the choice, since ticking a category may ask first and nobody is there to answer.
    MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("categoryAcceptance"),
                                                      QMessageBox::Yes);
    // Row 0 is "Archive" in display-name order. Choosing it ticks it and starts the fetch, which
    // is over when the call returns, as the checks that follow do not wait.
    box->setCurrentIndex(0);
    QCOMPARE(box->checkedItems(), (QStringList{ "Archive", "Beta" }));
    QVERIFY(shownRows(tree).contains(QLatin1String("Old one")));
    // Without a message during the fetch the next check would prove nothing.
    QVERIFY(!buttonsDuringFetch.isEmpty());
    QVERIFY(!buttonsDuringFetch.contains(true));
    PageFixture::saveScreenshot(wizard.get(), QStringLiteral("component-selection-categories"));

    // Built once: the same box with the same checks after another visit.
    wizard->back();
    PageFixture::clickNext(wizard.get());
    // Counts the boxes below the page: a second visit that built another would make two.
    QCOMPARE(page->findChildren<CategoryComboBox *>().size(), 1);
    QCOMPARE(box->checkedItems(), (QStringList{ "Archive", "Beta" }));
}

// Supplies main() with an application object. The include after it holds the meta-object code of
// the test class, needed here because the class is declared in a source file.
QTEST_MAIN(tst_ComponentSelectionPage)

#include "tst_componentselectionpage.moc"
