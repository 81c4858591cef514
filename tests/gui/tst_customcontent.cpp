/*
 * Runs small script programs against an installer wizard and checks what they change in its pages,
 * layouts, buttons and script globals. init() starts a wizard over two packages, "a" with all
 * forms and the component script and "b" with neither, and walks it to the target directory page;
 * cleanup() takes it down again. The tests pass program text to run(), which evaluates it in the
 * component or the control engine, and then compare the C++ side with the expected state. Several
 * of them insert PageA before the component selection, so that it gets the id 0x2fff and one click
 * on Next shows it.
 */
#include "pagefixture.h"

#include "binarymarker.h"
#include "component.h"
#include "customuiloader.h"
#include "defaultinstall.h"
#include "dynamicinstallerpage.h"
#include "formloader.h"
#include "init.h"
#include "labelwithpixmap.h"
#include "logcollector.h"
#include "packagemanagergui.h"
#include "scriptengine.h"
#include "spacewidget.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

// A form whose top-level widget has the name and window title; body holds
// the items of its vertical layout.
QByteArray form(const QString &name, const QString &title, const QString &body = QString())
{
    // The name goes into a quoted attribute, so its own quotes must be escaped. The title and body
    // are inserted as they are and must already be valid XML. A single arg() call with three
    // strings fills the markers in one pass, so that a percent sign and digit inside the body is
    // not taken for another marker.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n"
        " <class>Form</class>\n <widget class=\"QWidget\" name=\"%1\">\n"
        "  <property name=\"windowTitle\"><string>%2</string></property>\n"
        "  <layout class=\"QVBoxLayout\" name=\"layout\">\n%3  </layout>\n </widget>\n</ui>\n")
        .arg(name.toHtmlEscaped(), title, body);
    return text.toUtf8();
}

const char scItem[] = "   <item><widget class=\"%1\" name=\"%2\"/></item>\n";
// One arg() call fills both places: for PageA the label is named "PageALabel" and shows "Text of
// the form PageALabel".
const char scLabel[] = "   <item><widget class=\"QLabel\" name=\"%1\">"
                       "<property name=\"text\"><string>Text of the form %1</string></property>"
                       "</widget></item>\n";

// The component's script: the validator, and the product selection that
// selects component "b" for the product "p" with the target "t".
const char scScript[] = R"(
function Component() {
    var products = gui.findChild(component.userInterface("ProductPage"), "Products");
    products.addItem("first", "p", "SDK", "Product", "With targets",
                     { "1": { "name": "Target T", "id": "t" }, "2": { "name": "Target U", "id": "u" } },
                     "Choose a target");
    products.addItem("second", "q", "Tool", "Other product", "");
    products.addItem("custom", "custom", "", "Custom installation", "Choose the components yourself");
    products.addSpaceInformationWidget(installer);
    products.selectedChanged.connect(function(id, selected) {
        installer.setValue("lastSelection", id + "=" + selected);
        if (id === "p.t") {
            if (selected)
                installer.selectComponent("b");
            else
                installer.deselectComponent("b");
        }
    });
}
Component.prototype.validate = function() {
    return installer.value("allowNext") === "yes";
}
)";

// The position of a name decides its file: PageA is in form0.ui, the last one in form6.ui. The
// last entry is itself a script expression that would set "hacked" if it were evaluated;
// accessorNames() fetches it with last(), so new forms belong before it.
const QStringList scForms = { "PageA", "PageB", "ItemA", "ItemB", "ItemC", "ProductPage",
                              "(installer.setValue(\"hacked\",\"yes\"),PageA)" };

// Builds package "a": the script plus one .ui file for each entry of scForms, listed in the
// UserInterfaces element. File names come from the index, because the list is separated by commas
// and the last form's name contains one.
TestSupport::RepositoryPackage formPackage()
{
    TestSupport::RepositoryPackage package = PageFixture::package(QStringLiteral("a"));
    package.scriptFile = QStringLiteral("script.qs");
    package.scriptText = scScript;
    QStringList files;
    for (int i = 0; i < scForms.size(); ++i) {
        const QString file = QStringLiteral("form%1.ui").arg(i);
        const QString &name = scForms.at(i);
        // ProductPage gets a DefaultInstall widget named "Products", the name under which scScript
        // and productSelection() look it up. The other forms get a label that tells them apart in
        // a screenshot.
        QString body;
        if (name == QLatin1String("ProductPage"))
            body = QString::fromLatin1(scItem).arg(QStringLiteral("DefaultInstall"), QStringLiteral("Products"));
        else
            body = QString::fromLatin1(scLabel).arg((name + QStringLiteral("Label")).toHtmlEscaped());
        package.metaFiles.append({ file, form(name, name + QStringLiteral(" title"), body) });
        files.append(file);
    }
    package.extraElements.append({ QStringLiteral("UserInterfaces"), files.join(QLatin1Char(',')) });
    return package;
}

// The ids and names of the custom pages, ascending.
QStringList customPages(const PackageManagerGui *wizard)
{
    // An entry is the id in hexadecimal without a prefix, then the object name, as in "2fff
    // DynamicPageA". The cast leaves out the wizard's built-in pages, so that an empty list means
    // no script page was added.
    QStringList pages;
    for (const int id : wizard->pageIds()) {
        if (qobject_cast<DynamicInstallerPage *>(wizard->page(id)))
            pages.append(QString::number(id, 16) + QLatin1Char(' ') + wizard->page(id)->objectName());
    }
    return pages;
}

// The names of the widgets in the layout, from the first one named in names.
QStringList layoutOrder(const QLayout *layout, const QStringList &names)
{
    // Only direct items of the layout are looked at. Spacers and nested layouts have no widget,
    // hence the null check; widgets not listed in names are skipped, which lets a caller compare
    // the order without knowing the page's own content.
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        if (widget && names.contains(widget->objectName()))
            order.append(widget->objectName());
    }
    return order;
}

// Reparented widgets show through a queued call.
void screenshot(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents();
    PageFixture::saveScreenshot(widget, name);
}

} // namespace

// Pages, widgets and warnings that component and control scripts add to
// the wizard, over components whose forms come from their meta archives.
class tst_CustomContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows, so that no row sees the pages or values of the one before.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data is not a test of its own; it fills the table whose rows the function
    // of the same name fetches.
    void pageInsertion_data();
    void pageInsertion();
    void pageRemoval();
    void pageNamesAndCallback();
    void widgetOrder_data();
    void widgetOrder();
    void widgetRemoval();
    void warnings();
    void validator();
    void pageProperties_data();
    void pageProperties();
    void otherPropertyAndTitle();
    void accessorNames();
    void productSelection();

private:
    // Runs the program in the component engine, or the control engine.
    QJSValue run(const QString &program, bool control = false);
    // Looked up anew on each call, since init() creates a new core; a pointer kept from one test
    // would dangle in the next.
    Component *component() const { return m_wizard.core->componentByName(QStringLiteral("a")); }

    // FormLoader gets the address of this member, so it has to live as long as forms are loaded.
    CustomUiLoader m_loader { nullptr };
    // Declared before m_wizard and therefore destroyed after it, the same order that cleanup()
    // uses.
    std::unique_ptr<Setup> m_setup;
    PageFixture::Wizard m_wizard;
};

void tst_CustomContent::initTestCase()
{
    Tavlo::init();
    // warnings() counts a debug message of this category. With its debug output switched off, the
    // message would not reach the collector and that check would fail.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    FormLoader::setLoader(&m_loader);
}

// A failed check here makes Qt Test skip the test function, so the tests can use component() and
// its forms without checking them again.
void tst_CustomContent::init()
{
    m_setup.reset(new Setup);
    TestSupport::RepositoryPackage b = PageFixture::package(QStringLiteral("b"));
    // Keeps "b" unselected at the start; productSelection() relies on that to see the script
    // select it.
    b.isDefault = false;
    QVERIFY(m_wizard.start(*m_setup, { formPackage(), b }, BinaryMarker::Installer));
    QVERIFY(m_wizard.walkTo(PackageManagerCore::TargetDirectory));
    QVERIFY(component());
    QVERIFY(component()->userInterface(QStringLiteral("PageA")));
}

void tst_CustomContent::cleanup()
{
    // The reverse of the order in init(): the wizard goes while its core still exists, and the
    // core while the setup it was started from does. widgetRemoval() has already reset the wizard
    // by then, and a second reset does nothing.
    m_wizard.wizard.reset();
    m_wizard.core.reset();
    m_setup.reset();
}

QJSValue tst_CustomContent::run(const QString &program, bool control)
{
    // The two engines have separate globals, which is why several tests ask the same question in
    // both.
    ScriptEngine *engine = control ? m_wizard.core->controlScriptEngine()
                                   : m_wizard.core->componentScriptEngine();
    // The result is the value of the program's last expression, for example the bool of a removal
    // call. An error does not fail the test: it is printed and returned, so a caller has to check
    // the result or the effect of the program.
    const QJSValue result = engine->evaluate(program);
    if (result.isError())
        qWarning().noquote() << "script error:" << result.toString() << "in" << program;
    return result;
}

void tst_CustomContent::pageInsertion_data()
{
    QTest::addColumn<QStringList>("insertions"); // form@page id
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("next"); // after the target directory page

    // PageA takes 0x2fff, just below the page it goes before. PageB finds that id in use and gets
    // the next lower one, 0x2ffe, so it is shown first.
    QTest::newRow("two before the selection")
        << QStringList { "PageA@0x3000", "PageB@0x3000" }
        << QStringList { "2ffe DynamicPageB", "2fff DynamicPageA" } << "DynamicPageB";
    // PageB lands at 0x1fff, in front of the target directory page where the test stands, so Next
    // leads to PageA.
    QTest::newRow("before two pages")
        << QStringList { "PageA@0x3000", "PageB@0x2000" }
        << QStringList { "1fff DynamicPageB", "2fff DynamicPageA" } << "DynamicPageA";
    // The third insertion takes PageA from 0x2fff to 0x1fff. PageB keeps 0x2ffe: the remaining
    // pages do not move up into the gap.
    QTest::newRow("again moves the page")
        << QStringList { "PageA@0x3000", "PageB@0x3000", "PageA@0x2000" }
        << QStringList { "1fff DynamicPageA", "2ffe DynamicPageB" } << "DynamicPageB";
    // PageA ends at 0x2fff again, not at 0x2ffd in front of PageB. Its old id counts as free when
    // the new one is chosen.
    QTest::newRow("again before the same page")
        << QStringList { "PageA@0x3000", "PageB@0x3000", "PageA@0x3000" }
        << QStringList { "2ffe DynamicPageB", "2fff DynamicPageA" } << "DynamicPageB";
    // No page is added, so Next goes straight to the component selection.
    QTest::newRow("unknown form") << QStringList { "Nothing@0x3000" } << QStringList()
                                  << "ComponentSelectionPage";
}

void tst_CustomContent::pageInsertion()
{
    QFETCH(QStringList, insertions);
    QFETCH(QStringList, pages);
    QFETCH(QString, next);

    for (const QString &insertion : insertions) {
        // "PageA@0x3000" splits into the form name, which is put in quotes, and the id, which goes
        // in bare so that the script reads it as a hexadecimal number.
        const QStringList parts = insertion.split(QLatin1Char('@'));
        run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"%1\", %2)")
                .arg(parts.at(0), parts.at(1)));
    }
    QCOMPARE(customPages(m_wizard.wizard.get()), pages);

    // The latest insertion before a page shows first.
    PageFixture::clickNext(m_wizard.wizard.get());
    QCOMPARE(m_wizard.wizard->currentPage()->objectName(), next);
    if (!pages.isEmpty())
        screenshot(m_wizard.wizard.get(), QStringLiteral("custompage"));
}

void tst_CustomContent::pageRemoval()
{
    PackageManagerGui *wizard = m_wizard.wizard.get();
    // A QPointer turns null when its object is deleted, so the checks below can tell a widget that
    // was given back from one that was destroyed with its page.
    QPointer<QWidget> widget = component()->userInterface(QStringLiteral("PageA"));
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    QPointer<QWizardPage> page = wizard->page(0x2fff);
    QVERIFY(page);
    // typeof gives "undefined" for a name that does not exist, where a plain use of the name would
    // raise an error.
    QCOMPARE(run(QStringLiteral("typeof DynamicPageA")).toString(), QStringLiteral("object"));
    QCOMPARE(run(QStringLiteral("typeof DynamicPageA"), true).toString(), QStringLiteral("object"));

    // Hidden, then removed: showing the id again brings nothing back.
    run(QStringLiteral("installer.setDefaultPageVisible(0x2fff, false)"));
    // The macro keeps processing events until the page is gone, so the test does not depend on the
    // page vanishing within the call itself.
    QTRY_VERIFY(!wizard->page(0x2fff));
    run(QStringLiteral("installer.removeWizardPage(installer.componentByName(\"a\"), \"PageA\")"));
    run(QStringLiteral("installer.setDefaultPageVisible(0x2fff, true)"));
    // Lets pending events run first; otherwise a page brought back by a queued call would go
    // unnoticed.
    QTest::qWait(0);
    QVERIFY(!wizard->page(0x2fff));
    QCOMPARE(run(QStringLiteral("typeof DynamicPageA")).toString(), QStringLiteral("undefined"));
    QCOMPARE(run(QStringLiteral("typeof DynamicPageA"), true).toString(), QStringLiteral("undefined"));

    // A shown page: out of the wizard, deleted later; the widget stays.
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    page = wizard->page(0x2fff);
    QVERIFY(page);
    run(QStringLiteral("installer.removeWizardPage(installer.componentByName(\"a\"), \"PageA\")"));
    QVERIFY(!wizard->page(0x2fff));
    // A deferred deletion normally waits for control to return to the event loop. Sending these
    // events by hand makes it happen now, so that the next line can check the page pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page);
    QVERIFY(widget);
    QVERIFY(!widget->parent());
    // The component still hands out the same widget, not a newly loaded copy.
    QCOMPARE(component()->userInterface(QStringLiteral("PageA")), widget.data());

    // The widget serves a new page again.
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    QVERIFY(wizard->page(0x2fff));
    QCOMPARE(widget->parent(), wizard->page(0x2fff));
}

void tst_CustomContent::pageNamesAndCallback()
{
    const QString script = m_setup->path(QStringLiteral("control.qs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("function Controller() {}\n"
               "Controller.prototype.DynamicPageACallback = function() {\n"
               "    installer.setValue(\"called\", gui.currentPageWidget().objectName);\n"
               "}\n");
    // Closing the file writes out what is still buffered before loadControlScript() reads it.
    file.close();
    // Loaded before the page is shown, so that the controller is in place when the wizard looks
    // for the callback. Its name is the page's object name plus "Callback", here
    // DynamicPageACallback.
    m_wizard.wizard->loadControlScript(script);

    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    auto *page = qobject_cast<DynamicInstallerPage *>(m_wizard.wizard->page(0x2fff));
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("DynamicPageA"));
    // The text inside the tag is the window title of the form, "PageA title".
    QCOMPARE(page->title(), QStringLiteral("<font color=\"\">PageA title</font>"));
    QCOMPARE(page->subTitle(), QStringLiteral("<font color=\"\"> </font>"));
    PageFixture::clickNext(m_wizard.wizard.get());
    // Only the callback sets this value, so it proves both that the callback ran and that the new
    // page was already the current one at that time.
    QCOMPARE(m_wizard.core->value(QStringLiteral("called")), QStringLiteral("DynamicPageA"));
}

void tst_CustomContent::widgetOrder_data()
{
    QTest::addColumn<QStringList>("insertions"); // form@position, or warning:id@position
    QTest::addColumn<QStringList>("order");

    // With equal positions the later insertion goes in front.
    QTest::newRow("two at the default position")
        << QStringList { "ItemA", "ItemB" } << QStringList { "ItemB", "ItemA" };
    QTest::newRow("a later one at 0 comes first")
        << QStringList { "ItemA", "ItemB", "ItemC@0" } << QStringList { "ItemC", "ItemB", "ItemA" };
    // Positions decide, not the order of the calls: 3, 5, 7 gives ItemB, ItemC, ItemA.
    QTest::newRow("ascending positions")
        << QStringList { "ItemA@7", "ItemB@3", "ItemC@5" } << QStringList { "ItemB", "ItemC", "ItemA" };
    // Warnings and form widgets share one ordering. w2 at 0 comes first; w1 has no position and
    // ends up behind ItemA at 10, so the default lies above 10.
    QTest::newRow("warnings among widgets")
        << QStringList { "ItemA@10", "warning:w1", "warning:w2@0" }
        << QStringList { "LabelWithPixmap_w2", "ItemA", "LabelWithPixmap_w1" };
}

void tst_CustomContent::widgetOrder()
{
    QFETCH(QStringList, insertions);
    QFETCH(QStringList, order);

    for (const QString &insertion : insertions) {
        const QString what = insertion.section(u'@', 0, 0);
        // "ItemA@7" yields ", 7". Without an @ the string stays empty, the argument is left out of
        // the call and the default position applies.
        const QString position = insertion.contains(u'@') ? QStringLiteral(", ") + insertion.section(u'@', 1) : QString();
        // The prefix "warning:" has eight characters, so mid(8) leaves the id, as in "w1".
        if (what.startsWith(QLatin1String("warning:"))) {
            run(QStringLiteral("installer.addWizardPageWarning(\"Careful\", Tavlo.TargetDirectory, \"%1\"%2)")
                    .arg(what.mid(8), position));
        } else {
            run(QStringLiteral("installer.addWizardPageItem(installer.componentByName(\"a\"), \"%1\", Tavlo.TargetDirectory%2)")
                    .arg(what, position));
        }
    }
    QWizardPage *page = m_wizard.wizard->page(PackageManagerCore::TargetDirectory);
    QStringList names = order;
    QCOMPARE(layoutOrder(page->layout(), names), order);
    // Custom widgets follow the page's own content.
    QCOMPARE(page->layout()->itemAt(page->layout()->count() - 1)->widget()->objectName(), order.last());

    // Each widget's insertion published the page again, with its new child.
    const QString widgetName = order.filter(QStringLiteral("Item")).first();
    for (const bool control : { false, true }) {
        QCOMPARE(run(QStringLiteral("typeof TargetDirectoryPage.%1").arg(widgetName), control).toString(),
                 QStringLiteral("object"));
    }
    // The data tag in the name gives each row a picture of its own.
    screenshot(m_wizard.wizard.get(), QStringLiteral("customwidgets_") + QTest::currentDataTag());
}

void tst_CustomContent::widgetRemoval()
{
    QPointer<QWidget> item = component()->userInterface(QStringLiteral("ItemA"));
    run(QStringLiteral("installer.addWizardPageItem(installer.componentByName(\"a\"), \"ItemA\", Tavlo.TargetDirectory)"));
    auto *page = qobject_cast<PackageManagerPage *>(m_wizard.wizard->page(PackageManagerCore::TargetDirectory));
    QCOMPARE(item->parent(), page);
    QCOMPARE(page->customWidgets().size(), 1);

    QVERIFY(run(QStringLiteral("installer.removeWizardPageItem(installer.componentByName(\"a\"), \"ItemA\")")).toBool());
    // Carries out any deletion that the removal might have scheduled, so that a surviving item was
    // really released and not just not deleted yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(item);
    QVERIFY(!item->parent());
    QVERIFY(page->customWidgets().isEmpty());
    QCOMPARE(page->layout()->indexOf(item), -1);

    // Nor does the wizard's end take the component's widget with it.
    run(QStringLiteral("installer.addWizardPageItem(installer.componentByName(\"a\"), \"ItemA\", Tavlo.TargetDirectory)"));
    // A QObject deletes its children, so the item survives only if it is taken off the page before
    // the page is destroyed.
    m_wizard.wizard.reset();
    QVERIFY(item);
}

void tst_CustomContent::warnings()
{
    PackageManagerGui *wizard = m_wizard.wizard.get();
    // Created before the programs run, to catch what they log.
    LogCollector::MessageCollector log;
    run(QStringLiteral("installer.addWizardPageWarning(\"First text\", Tavlo.TargetDirectory, \"disk\")"));
    // The id "disk" is in use, so this call changes nothing: one label with the first text remains
    // and a debug message is logged. The next call names a page id the wizard does not have and
    // adds no label.
    run(QStringLiteral("installer.addWizardPageWarning(\"Second text\", Tavlo.TargetDirectory, \"disk\", 0)"));
    run(QStringLiteral("installer.addWizardPageWarning(\"Nowhere\", 0x7777, \"none\")"));

    const QList<LabelWithPixmap *> labels = wizard->findChildren<LabelWithPixmap *>(QStringLiteral("LabelWithPixmap_disk"));
    QCOMPARE(labels.size(), 1);
    QPointer<LabelWithPixmap> label = labels.first();
    QCOMPARE(label->findChild<QLabel *>(QStringLiteral("LabelText"))->text(), QStringLiteral("First text"));
    QVERIFY(!label->findChild<QLabel *>(QStringLiteral("PixmapLabel"))->pixmap().isNull());
    QCOMPARE(label->parent(), wizard->page(PackageManagerCore::TargetDirectory));
    QVERIFY(!wizard->findChild<LabelWithPixmap *>(QStringLiteral("LabelWithPixmap_none")));
    QCOMPARE(log.texts(QStringLiteral("tavlo.installer.installlog"), QtDebugMsg)
                 .filter(QStringLiteral("Warning label with id disk already added")).size(), 1);
    for (const bool control : { false, true })
        QCOMPARE(run(QStringLiteral("typeof LabelWithPixmap_disk"), control).toString(), QStringLiteral("object"));
    screenshot(wizard, QStringLiteral("warning"));

    // An id that was never added leaves the existing label alone.
    run(QStringLiteral("installer.removeWizardPageWarning(\"unknown\")"));
    QVERIFY(label);
    QCOMPARE(label->parent(), wizard->page(PackageManagerCore::TargetDirectory));

    run(QStringLiteral("installer.removeWizardPageWarning(\"disk\")"));
    for (const bool control : { false, true })
        QCOMPARE(run(QStringLiteral("typeof LabelWithPixmap_disk"), control).toString(), QStringLiteral("undefined"));
    // The label leaves the page's list and the script globals at once, while the object itself
    // goes only with the deferred deletion sent below.
    QVERIFY(qobject_cast<PackageManagerPage *>(wizard->page(PackageManagerCore::TargetDirectory))
                ->customWidgets().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!label);
}

void tst_CustomContent::validator()
{
    PackageManagerGui *wizard = m_wizard.wizard.get();
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    // "validate" names the method on the prototype in scScript, which returns true only when the
    // value "allowNext" is "yes".
    run(QStringLiteral("installer.setValidatorForCustomPage(installer.componentByName(\"a\"), \"PageA\", \"validate\")"));
    QCOMPARE(component()->validatorCallbackName(), QStringLiteral("validate"));

    PageFixture::clickNext(wizard);
    QCOMPARE(wizard->currentId(), 0x2fff);
    // The first click only entered the page. This one asks the validator, which refuses because
    // "allowNext" is not set yet, so the id stays at 0x2fff; after the value is set, the same
    // click passes.
    PageFixture::clickNext(wizard);
    QCOMPARE(wizard->currentId(), 0x2fff);
    m_wizard.core->setValue(QStringLiteral("allowNext"), QStringLiteral("yes"));
    PageFixture::clickNext(wizard);
    QCOMPARE(wizard->currentId(), int(PackageManagerCore::ComponentSelection));
}

void tst_CustomContent::pageProperties_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("isFinal");
    QTest::addColumn<bool>("commit");
    // The number of completeChanged signals the program causes. A new page is complete, not final
    // and not a commit page, so the rows that assign one of these values again expect 0 and those
    // that change one expect 1.
    QTest::addColumn<int>("emitted");

    // The properties can be set through the form's widget, PageA, or through the page,
    // DynamicPageA, and from either engine; the rows mix these ways.
    QTest::newRow("incomplete through the widget") << "PageA.complete = false" << false << false << false << false << 1;
    QTest::newRow("incomplete from the control script") << "PageA.complete = false" << true << false << false << false << 1;
    QTest::newRow("incomplete through the page") << "DynamicPageA.complete = false" << false << false << false << false << 1;
    QTest::newRow("complete again") << "PageA.complete = true" << false << true << false << false << 0;
    QTest::newRow("final") << "PageA.final = true" << false << true << true << false << 1;
    QTest::newRow("not final again") << "PageA.final = false" << true << true << false << false << 0;
    QTest::newRow("commit") << "PageA.commit = true" << true << true << false << true << 1;
    QTest::newRow("not commit again") << "DynamicPageA.commit = false" << false << true << false << false << 0;
}

void tst_CustomContent::pageProperties()
{
    QFETCH(QString, program);
    QFETCH(bool, control);
    QFETCH(bool, complete);
    QFETCH(bool, isFinal);
    QFETCH(bool, commit);
    QFETCH(int, emitted);

    PackageManagerGui *wizard = m_wizard.wizard.get();
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    auto *page = qobject_cast<DynamicInstallerPage *>(wizard->page(0x2fff));
    // The buttons checked below reflect the current page, so the page has to be shown before the
    // program changes it.
    PageFixture::clickNext(wizard);
    QCOMPARE(wizard->currentPage(), page);

    // Created after the page is shown, so that it counts only signals caused by the program.
    QSignalSpy completeChanged(page, &QWizardPage::completeChanged);
    QVERIFY(!run(program, control).isError());
    QCOMPARE(completeChanged.size(), emitted);
    QCOMPARE(page->isComplete(), complete);
    // Read back in the engine that did not run the program, which shows that both see the same
    // state and not a copy of their own.
    QCOMPARE(run(QStringLiteral("PageA.complete"), !control).toBool(), complete);
    QCOMPARE(page->isFinalPage(), isFinal);
    QCOMPARE(page->isCommitPage(), commit);

    // On a commit page the Commit button takes the place of Next, so whichever is in use must be
    // enabled exactly when the page is complete.
    QCOMPARE(wizard->button(QWizard::NextButton)->isEnabled() || wizard->button(QWizard::CommitButton)->isEnabled(),
             complete);
    QCOMPARE(wizard->button(QWizard::FinishButton)->isVisible(), isFinal);
    QCOMPARE(wizard->button(QWizard::CommitButton)->isVisible(), commit);
    if (commit) {
        wizard->button(QWizard::CommitButton)->click();
        QCOMPARE(wizard->currentId(), int(PackageManagerCore::ComponentSelection));
        // Leaving a commit page cannot be undone, so Back is disabled on the page that follows.
        QVERIFY(!wizard->button(QWizard::BackButton)->isEnabled());
    }
}

void tst_CustomContent::otherPropertyAndTitle()
{
    PackageManagerGui *wizard = m_wizard.wizard.get();
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"PageA\", Tavlo.ComponentSelection)"));
    auto *page = qobject_cast<DynamicInstallerPage *>(wizard->page(0x2fff));
    QWidget *widget = page->widget();

    QSignalSpy completeChanged(page, &QWizardPage::completeChanged);
    // A property the page has no meaning for still triggers completeChanged once, but leaves the
    // page complete.
    widget->setProperty("colour", QStringLiteral("blue"));
    QCOMPARE(completeChanged.size(), 1);
    QVERIFY(page->isComplete());

    // The page follows later changes of the widget's window title and wraps them in the same tag
    // as the first one.
    widget->setWindowTitle(QStringLiteral("New title"));
    QCOMPARE(page->title(), QStringLiteral("<font color=\"\">New title</font>"));
}

// A form's widget name becomes program text only when it is a plain name.
void tst_CustomContent::accessorNames()
{
    LogCollector::MessageCollector log;
    const QString name = scForms.last();
    // The name holds no single quote.
    const QJSValue added = run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), '%1', Tavlo.ComponentSelection)")
                                   .arg(name));
    QVERIFY(added.toBool());
    // The page is added all the same and keeps the odd name unchanged; what it lacks are the
    // script accessors.
    QCOMPARE(m_wizard.wizard->page(0x2fff)->objectName(), QStringLiteral("Dynamic") + name);
    // Would be "yes" if the name had been run as part of a program in either engine.
    QCOMPARE(m_wizard.core->value(QStringLiteral("hacked")), QString());
    QCOMPARE(log.texts(QStringLiteral("tavlo.installer.installlog"), QtWarningMsg)
                 .filter(QStringLiteral("gets no script accessors")).size(), 2);
}

// The form's product selection, filled by the component's script, selects a
// component when the control script chooses a product with its target.
void tst_CustomContent::productSelection()
{
    PackageManagerGui *wizard = m_wizard.wizard.get();
    run(QStringLiteral("installer.addWizardPage(installer.componentByName(\"a\"), \"ProductPage\", Tavlo.ComponentSelection)"));
    PageFixture::clickNext(wizard);
    QCOMPARE(wizard->currentPage()->objectName(), QStringLiteral("DynamicProductPage"));
    auto *products = wizard->currentPage()->findChild<DefaultInstall *>(QStringLiteral("Products"));
    QVERIFY(products);
    // This widget is not in the form; it comes from the call of addSpaceInformationWidget() in
    // scScript.
    QVERIFY(products->findChild<SpaceWidget *>());
    wizard->resize(800, 600);
    // Gives the resized wizard time to lay itself out before the picture is taken.
    QTest::qWait(50);
    screenshot(wizard, QStringLiteral("productpage"));

    Component *b = m_wizard.core->componentByName(QStringLiteral("b"));
    QVERIFY(b);
    QCOMPARE(b->checkState(), Qt::Unchecked);
    // "p.t" joins the ids of product and target. The control engine makes the choice,
    // selectedChanged then calls the function connected in the component script, and that one
    // stores "p.t=true" and selects "b".
    QVERIFY(run(QStringLiteral("gui.findChild(gui.currentPageWidget(), \"Products\").selectItem(\"p.t\")"), true).toBool());
    QCOMPARE(m_wizard.core->value(QStringLiteral("lastSelection")), QStringLiteral("p.t=true"));
    QCOMPARE(b->checkState(), Qt::Checked);
    screenshot(wizard, QStringLiteral("productpage_selected"));

    // Choosing "p" without a target takes the selection away from "p.t". The script acts only on
    // that id, so "b" can be unchecked only by its signal with selected false.
    QVERIFY(run(QStringLiteral("gui.findChild(gui.currentPageWidget(), \"Products\").selectItem(\"p\")"), true).toBool());
    QCOMPARE(b->checkState(), Qt::Unchecked);
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code, which has to be compiled here because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(tst_CustomContent)

#include "tst_customcontent.moc"
