/*
 * Walks a real wizard, fed from a repository written for the case, to its summary page and
 * compares what that page shows in each run mode. SummaryWizard::open does the common part: it
 * writes the packages, starts the wizard, changes the selection on the component page and walks
 * on. The cases then read titles, rows and button texts through its helpers. One case stops a page
 * earlier for lack of space, and the last one paints rows into images without a wizard. Setup is
 * declared before the wizard in each case, so the wizard is destroyed first.
 */
#include "pagefixture.h"

#include "binarymarker.h"
#include "componentmodel.h"
#include "componentselectedproxymodel.h"
#include "init.h"
#include "logcollector.h"
#include "packagemanagergui.h"
#include "readyforinstallationpage.h"
#include "treeitemdelegate.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeView>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

// name[;default][;size=N] — a package whose archive unpacks to N bytes.
TestSupport::RepositoryPackage packageFrom(const QString &line)
{
    // The name has to come first, while the other fields may stand in any order.
    // "P.a;default;size=1024" gives the package P.a, selected by default, with an UncompressedSize
    // of "1024".
    const QStringList fields = line.split(u';');
    TestSupport::RepositoryPackage package = PageFixture::package(fields.first());
    package.isDefault = fields.contains(QLatin1String("default"));
    for (const QString &field : fields) {
        // Cuts off "size=" and hands on the rest as text. A package without this field gets no
        // such element.
        if (field.startsWith(QLatin1String("size=")))
            package.extraElements.append({ QStringLiteral("UncompressedSize"), field.mid(5) });
    }
    // The field "v2" raises the version; without it the version stays as PageFixture::package set
    // it. The updater row uses it for its package.
    if (fields.contains(QLatin1String("v2")))
        package.version = QStringLiteral("2.0.0");
    return package;
}

// The rows a summary list shows, depth first, each as "name size" with
// two spaces per level in front.
QStringList shownRows(const QTreeView *view, const QModelIndex &parent = {}, int depth = 0)
{
    QStringList rows;
    const QAbstractItemModel *model = view->model();
    // A list that was never filled may have no model, which counts as no rows.
    if (!model)
        return rows;
    // Reads the model and not the painted view, so rows below a collapsed parent are included too.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Column 0 holds the name and column 5 the size. An empty size adds nothing, not even the
        // blank between the two.
        const QString size = model->index(row, 5, parent).data().toString();
        rows.append(QString(depth * 2, QLatin1Char(' ')) + index.data().toString()
                    + (size.isEmpty() ? QString() : QLatin1Char(' ') + size));
        // The parent was appended before this call, so its children follow directly below it,
        // indented two spaces further.
        rows += shownRows(view, index, depth + 1);
    }
    return rows;
}

// Sets the check state through the model, as a click in the tree does, so the links between
// parents and children apply: unchecking P drops P.a as well.
void setChecked(PackageManagerCore *core, const QString &name, bool checked)
{
    ComponentModel *model = core->defaultComponentModel();
    model->setData(model->indexFromComponentName(name), checked ? Qt::Checked : Qt::Unchecked,
                   Qt::CheckStateRole);
}

// Adds the walk to the summary page to the common wizard fixture. The page belongs to the wizard
// and is null until open has returned true; child, shown and commitText use it without a check, so
// a case must verify open first.
struct SummaryWizard : PageFixture::Wizard
{
    bool open(Setup &setup, qint64 marker, const QStringList &packages, const QStringList &installed,
              const QStringList &check, const QStringList &uncheck, bool offline = false)
    {
        QList<TestSupport::RepositoryPackage> written;
        for (const QString &line : packages)
            written.append(packageFrom(line));
        if (!start(setup, written, marker, installed))
            return false;
        // The uninstaller is not led through the component page, so its case passes empty lists
        // for check and uncheck.
        if (marker != BinaryMarker::Uninstaller && !walkTo(PackageManagerCore::ComponentSelection))
            return false;
        // Checking comes before unchecking, so a name in both lists ends up unchecked.
        for (const QString &name : check)
            setChecked(core.get(), name, true);
        for (const QString &name : uncheck)
            setChecked(core.get(), name, false);
        // The switch comes after the selection but before the summary page is entered, because the
        // page takes its title and button text from the mode at that moment.
        if (offline)
            core->setOfflineGenerator();
        if (!walkTo(PackageManagerCore::ReadyForInstallation))
            return false;
        page = wizard->page(PackageManagerCore::ReadyForInstallation);
        return true;
    }

    // Gives null when no widget has both this name and this type, so a wrong name shows up as a
    // crash in shown and not as "hidden".
    template <typename T>
    T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // isHidden looks at the widget's own state and not at its parents, so the answer does not
    // depend on whether the window is on screen.
    bool shown(const char *name) const { return !child<QWidget>(name)->isHidden(); }
    QString commitText() const { return page->buttonText(QWizard::CommitButton); }

    QWizardPage *page = nullptr;
};

} // namespace

class tst_ReadyForInstallationPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Tavlo::init();
        // The message that reenteringReevaluates counts is a debug message of this category, so it
        // has to be enabled.
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    }

    void modes_data();
    void modes();
    void spaceShortStopsAtComponents_data();
    void spaceShortStopsAtComponents();
    void reenteringReevaluates();
    void backRestoresCommitText();
    void rowPainting();
};

void tst_ReadyForInstallationPage::modes_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<QString>("installTitle"); // empty: the list is hidden
    QTest::addColumn<QStringList>("installRows");
    QTest::addColumn<QStringList>("uninstallRows"); // empty: the list is hidden
    QTest::addColumn<QString>("commitText");

    // The table checks the exact type of each value, so the markers are given as qint64 to match
    // their column.
    const qint64 installer = BinaryMarker::Installer;
    const qint64 manager = BinaryMarker::PackageManager;
    // P has no size of its own and shows the sum of its chosen children: 1024 + 100 = 1124 bytes,
    // which is 1.10 KB. P.a and Q are there by default, P.c because it is checked.
    QTest::newRow("installer") << installer << false << QStringList() << QStringList{ "P.c" } << QStringList()
        << "You are installing"
        << QStringList{ "P 1.10 KB", "  P.a 1.00 KB", "  P.c 100.00 bytes", "Q 50.00 bytes" }
        << QStringList() << "&Install";
    // Unchecking P takes its default child P.a along, which leaves Q alone.
    QTest::newRow("offline generator") << installer << true << QStringList() << QStringList()
        << QStringList{ "P" } << "You are including following packages" << QStringList{ "Q 50.00 bytes" }
        << QStringList() << "Create Offline Installer";
    // An installed parent of a chosen child shows with its size; one that
    // is not installed comes along with the child, so it shows too.
    QTest::newRow("package manager, child of installed") << manager << false
        << QStringList{ "P", "P.a" } << QStringList{ "P.c" } << QStringList()
        << "You are installing" << QStringList{ "P 100.00 bytes", "  P.c 100.00 bytes" } << QStringList() << "U&pdate";
    // P.a is a default package, yet it neither shows nor counts in the size of P: in this mode
    // only what was checked, and the parent it needs, is added.
    QTest::newRow("package manager, child of not installed") << manager << false
        << QStringList{ "Q" } << QStringList{ "P.c" } << QStringList()
        << "You are installing" << QStringList{ "P 100.00 bytes", "  P.c 100.00 bytes" } << QStringList()
        << "U&pdate";
    // The empty title stands for a hidden install list, since nothing is added.
    QTest::newRow("package manager, removal only") << manager << false << QStringList{ "P", "P.a", "Q" }
        << QStringList() << QStringList{ "Q" } << QString() << QStringList() << QStringList{ "Q 50.00 bytes" }
        << "U&pdate";
    // P.a is already installed, so its 1024 bytes do not count; P shows only the 100 bytes that
    // P.c adds.
    QTest::newRow("package manager, both") << manager << false << QStringList{ "P", "P.a", "Q" }
        << QStringList{ "P.c" } << QStringList{ "Q" } << "You are installing"
        << QStringList{ "P 100.00 bytes", "  P.c 100.00 bytes" } << QStringList{ "Q 50.00 bytes" } << "U&pdate";
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << false << QStringList{ "Q" }
        << QStringList() << QStringList() << "You are updating" << QStringList{ "Q 50.00 bytes" }
        << QStringList() << "U&pdate";
}

// By run mode: the lists with their titles, rows and sizes, the removal
// notice and the commit button.
void tst_ReadyForInstallationPage::modes()
{
    QFETCH(qint64, marker);
    QFETCH(bool, offline);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, check);
    QFETCH(QStringList, uncheck);
    QFETCH(QString, installTitle);
    QFETCH(QStringList, installRows);
    QFETCH(QStringList, uninstallRows);
    QFETCH(QString, commitText);

    Setup setup;
    SummaryWizard summary;
    // The updater gets a repository with nothing but Q in version 2.0.0. The other modes share the
    // four packages whose sizes the expected rows are worked out from.
    const QStringList packages = marker == BinaryMarker::Updater
        ? QStringList{ "Q;size=50;v2" }
        : QStringList{ "P;default", "P.a;default;size=1024", "P.c;size=100", "Q;default;size=50" };
    QVERIFY(summary.open(setup, marker, packages, installed, check, uncheck, offline));

    // This notice belongs to the uninstaller, which is not in this table, so it must be hidden in
    // each row.
    QCOMPARE(summary.shown("RemoveAllMsgLabel"), false);
    QCOMPARE(summary.shown("InstallComponentsWidget"), !installTitle.isEmpty());
    // Title and rows are compared only for a list that is meant to show; what a hidden one holds
    // is left open.
    if (!installTitle.isEmpty()) {
        QCOMPARE(summary.child<QLabel>("InstallMsgLabel")->text(), installTitle);
        QCOMPARE(shownRows(summary.child<QTreeView>("InstallComponentsTreeview")), installRows);
    }
    QCOMPARE(summary.shown("UninstallComponentsWidget"), !uninstallRows.isEmpty());
    if (!uninstallRows.isEmpty()) {
        QCOMPARE(summary.child<QLabel>("UninstallMsgLabel")->text(), QStringLiteral("You are uninstalling"));
        QCOMPARE(shownRows(summary.child<QTreeView>("UninstallComponentsTreeview")), uninstallRows);
    }
    QCOMPARE(summary.commitText(), commitText);
    QVERIFY(summary.page->isComplete());
    QVERIFY(summary.wizard->button(QWizard::CommitButton)->isEnabled());
    QVERIFY(summary.shown("SpaceItem"));
    // The row's tag becomes the file name: blanks turn into hyphens and commas go, so "package
    // manager, both" is saved as "ready-package-manager-both".
    PageFixture::saveScreenshot(summary.wizard.get(),
                                QStringLiteral("ready-") + QString::fromLatin1(QTest::currentDataTag())
                                    .replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
}

void tst_ReadyForInstallationPage::spaceShortStopsAtComponents_data()
{
    QTest::addColumn<bool>("checkSpace");
    QTest::newRow("checked") << true;
    QTest::newRow("not checked") << false;
}

// Far more than any volume holds: the component page says so where the
// sizes are, naming the folder and what it lacks, and Next stays disabled;
// with the space check off the run goes on to a Commit that is enabled.
void tst_ReadyForInstallationPage::spaceShortStopsAtComponents()
{
    QFETCH(bool, checkSpace);
    Setup setup;
    SummaryWizard summary;
    // A size of 10^18 bytes still fits into a signed 64-bit number, whose limit is about 9.2 *
    // 10^18, so the sum does not overflow into a small or negative value.
    QVERIFY(summary.start(setup, { packageFrom(QStringLiteral("Big;default;size=1000000000000000000")) },
                          BinaryMarker::Installer));
    // Has to be set before the component page is entered, as the page is judged right after the
    // walk.
    summary.core->setCheckAvailableSpace(checkSpace);
    QVERIFY(summary.walkTo(PackageManagerCore::ComponentSelection));
    QWizardPage *components = summary.wizard->page(PackageManagerCore::ComponentSelection);
    QCOMPARE(components->isComplete(), !checkSpace);
    QCOMPARE(summary.wizard->button(QWizard::NextButton)->isEnabled(), !checkSpace);
    auto *warning = components->findChild<QWidget *>(QStringLiteral("SpaceWarning"));
    // Both rows look at the same widget: it must show with the check on and stay hidden with it
    // off.
    QCOMPARE(!warning->isHidden(), checkSpace);
    if (checkSpace) {
        const QString text = warning->findChild<QLabel *>(QStringLiteral("LabelText"))->text();
        // The message names the folder in the platform's own notation and in double quotes, so the
        // expected text is built the same way.
        const QString target = QDir::toNativeSeparators(summary.core->value(QStringLiteral("TargetDir")));
        QVERIFY2(text.contains(QLatin1Char('"') + target + QLatin1Char('"')) && text.contains(QLatin1String("more is needed")),
                 qPrintable(text));
        PageFixture::saveScreenshot(summary.wizard.get(), QStringLiteral("components-no-space"));
        // The walk itself must fail too, which shows that the disabled Next really holds the
        // wizard back.
        QVERIFY(!summary.walkTo(PackageManagerCore::ReadyForInstallation));
        return;
    }
    QVERIFY(summary.walkTo(PackageManagerCore::ReadyForInstallation));
    QWizardPage *page = summary.wizard->page(PackageManagerCore::ReadyForInstallation);
    QVERIFY(page->isComplete());
    QVERIFY(summary.wizard->button(QWizard::CommitButton)->isEnabled());
}

// The uninstaller's notice, and a second visit after other choices: the
// lists follow, a list that became empty goes; the resolution is logged
// as one plain line.
void tst_ReadyForInstallationPage::reenteringReevaluates()
{
    {
        // This block ends the uninstaller's wizard and removes its setup before the second wizard
        // starts.
        Setup setup;
        SummaryWizard summary;
        QVERIFY(summary.open(setup, BinaryMarker::Uninstaller, { "P" }, { "P" }, {}, {}));
        QVERIFY(summary.shown("RemoveAllMsgLabel"));
        QVERIFY(!summary.shown("InstallComponentsWidget"));
        QVERIFY(!summary.shown("UninstallComponentsWidget"));
        const QString notice = summary.child<QLabel>("RemoveAllMsgLabel")->text();
        QVERIFY2(notice.contains(QStringLiteral("removing Sample SDK from your computer")), qPrintable(notice));
        // The notice has to name the actual directory of this case, since that is what gets
        // deleted.
        QVERIFY2(notice.contains(QStringLiteral("The program directory ") + setup.path(QStringLiteral("target"))
                                 + QStringLiteral(" will be deleted completely")), qPrintable(notice));
        QCOMPARE(summary.commitText(), QStringLiteral("U&ninstall"));
        QVERIFY(summary.wizard->button(QWizard::CommitButton)->isEnabled());
        PageFixture::saveScreenshot(summary.wizard.get(), QStringLiteral("ready-uninstaller"));
    }

    Setup setup;
    SummaryWizard summary;
    // The collector starts before the wizard, because the resolution is logged while open walks to
    // the summary page.
    LogCollector::MessageCollector log;
    QVERIFY(summary.open(setup, BinaryMarker::PackageManager, { "P", "P.a", "P.c", "Q" }, { "P", "P.a", "Q" },
                         { "P.c" }, { "Q" }));
    QVERIFY(summary.shown("InstallComponentsWidget"));
    QVERIFY(summary.shown("UninstallComponentsWidget"));
    // The resolution in one message, as plain text and unquoted.
    const QStringList lines = log.texts(QStringLiteral("tavlo.installer.installlog"), QtDebugMsg);
    // One and the same line must name the package to add and the one to remove. A "<" would mean
    // markup in the log, and a leading quote a string that QDebug has quoted.
    const auto reasons = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(QLatin1String("P.c")) && line.contains(QLatin1String("Q"))
            && line.contains(QLatin1String("about to be removed")) && !line.contains(u'<')
            && !line.startsWith(u'"');
    });
    // Exactly one: two would mean that the resolution was logged twice or split by package.
    QCOMPARE(reasons, 1);

    summary.wizard->back();
    QCOMPARE(summary.wizard->currentId(), int(PackageManagerCore::ComponentSelection));
    // Turns both choices around: P.c is not added after all, Q stays, and now P.a goes. The
    // install list therefore has nothing left, and the other one must not keep Q from the first
    // visit.
    setChecked(summary.core.get(), QStringLiteral("P.c"), false);
    setChecked(summary.core.get(), QStringLiteral("Q"), true);
    setChecked(summary.core.get(), QStringLiteral("P.a"), false);
    QVERIFY(summary.walkTo(PackageManagerCore::ReadyForInstallation));
    QVERIFY(!summary.shown("InstallComponentsWidget"));
    // The packages were written without a size here, so both rows end in 0.00 bytes.
    QCOMPARE(shownRows(summary.child<QTreeView>("UninstallComponentsTreeview")), (QStringList{ "P 0.00 bytes", "  P.a 0.00 bytes" }));
}

void tst_ReadyForInstallationPage::backRestoresCommitText()
{
    Setup setup;
    SummaryWizard summary;
    QVERIFY(summary.open(setup, BinaryMarker::Installer, { "P;default" }, {}, {}, {}));
    // The summary page has put its own text on the button, which the step back must undo.
    QCOMPARE(summary.wizard->button(QWizard::CommitButton)->text(), QStringLiteral("&Install"));
    summary.wizard->back();
    // Compared with the wizard's default text, so the check does not depend on the style or
    // language.
    QCOMPARE(summary.commitText(), summary.wizard->defaultButtonText(QWizard::CommitButton));
}

// Painted rows: the top level bold, children 15 pixels in, grandchildren
// 30, no check box.
void tst_ReadyForInstallationPage::rowPainting()
{
    QStandardItemModel model;
    auto *top = new QStandardItem(QStringLiteral("Word"));
    auto *child = new QStandardItem(QStringLiteral("Word"));
    auto *grandchild = new QStandardItem(QStringLiteral("Word"));
    // The items are checkable and checked, so there would be a box to paint if the delegate did
    // not leave it out.
    for (QStandardItem *item : { top, child, grandchild }) {
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
    }
    // Ownership passes upwards with each appendRow: the child owns the grandchild, the top item
    // the child and the model the top item.
    child->appendRow(grandchild);
    top->appendRow(child);
    model.appendRow(top);

    QTreeView view;
    view.setModel(&model);
    TreeItemDelegate delegate;
    // Paints one row on white and returns the leftmost dark column and the number of dark pixels.
    // A row without any gives -1 and 0.
    const auto paint = [&](const QModelIndex &index) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        // Black text on white keeps the threshold of 128 below meaningful whatever colors the
        // desktop theme uses.
        option.palette.setColor(QPalette::Text, Qt::black);
        option.rect = QRect(0, 0, 200, 30);
        delegate.paint(&painter, option, index);
        // The painter has to finish before the pixels of its image are read.
        painter.end();
        int left = -1;
        int dark = 0;
        // Columns run in the outer loop, so the first dark pixel met is also the leftmost.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++dark;
                    if (left < 0)
                        left = x;
                }
            }
        }
        return std::make_pair(left, dark);
    };
    const auto [topLeft, topDark] = paint(model.indexFromItem(top));
    const auto [childLeft, childDark] = paint(model.indexFromItem(child));
    const auto [grandLeft, grandDark] = paint(model.indexFromItem(grandchild));
    // Guards the differences below: had nothing been painted, all three would be -1.
    QVERIFY(topLeft >= 0);
    // Both rows use the same weight, so the shift between them is exact.
    QCOMPARE(grandLeft - childLeft, 15);
    // A bold glyph may start a pixel off the plain one.
    QVERIFY2(qAbs(childLeft - topLeft - 15) <= 1, qPrintable(QString::number(childLeft - topLeft)));
    // The same word stands on each level, so more dark pixels can only come from a heavier font.
    QVERIFY2(topDark > childDark, qPrintable(QStringLiteral("%1 %2").arg(topDark).arg(childDark)));
    // An equal count shows that the grandchild is the same text merely moved, not bold and not cut
    // off.
    QCOMPARE(childDark, grandDark);
}

QTEST_MAIN(tst_ReadyForInstallationPage)

#include "tst_readyforinstallationpage.moc"
