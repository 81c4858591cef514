/*
 * Takes the wizard's licence page through its whole behaviour: which licences it lists and in what
 * order, when Next opens, and which links leave the application. Packages are written as short
 * text lines that packageFrom turns into repository packages. LicenseWizard builds a wizard from
 * them and walks it to the page. A walk can stop early, so a test has to check ready() before it
 * touches the page. The link test needs no wizard: it shows a lone page over a core and puts a
 * recorder in place of the desktop.
 */
#include "pagefixture.h"

#include "binarymarker.h"
#include "componentmodel.h"
#include "init.h"
#include "licenseagreementpage.h"
#include "logcollector.h"
#include "packagemanagergui.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTextBrowser>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

// A package written as "name[>dependency]|licence@priority=text|…".
TestSupport::RepositoryPackage packageFrom(const QString &line)
{
    // For example, "A>B|Shared=from A" gives package A, depending on B, with one licence called
    // Shared whose text is "from A".
    const QStringList fields = line.split(u'|');
    const QStringList names = fields.first().split(u'>');
    TestSupport::RepositoryPackage package = PageFixture::package(names.first(), names.mid(1));
    int file = 0;
    for (const QString &field : fields.mid(1)) {
        TestSupport::RepositoryLicense license;
        const QString head = field.section(u'=', 0, 0);
        license.name = head.section(u'@', 0, 0);
        // Without an @ this section is empty, so "Zeta=z" has an empty priority while "beta@2=b"
        // has the priority "2".
        license.priority = head.section(u'@', 1);
        // Takes all that follows the first equals sign, so the licence text may contain more of
        // them.
        license.text = field.section(u'=', 1).toUtf8();
        // The counter starts anew for each package, so the first licence of every package is
        // license1.txt.
        license.file = QStringLiteral("license%1.txt").arg(++file);
        package.licenses.append(license);
    }
    return package;
}

// Reads the items and not the screen, so it also works for the single-licence rows, where the list
// is hidden.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

// Gives null when the page has no child with both this type and this object name.
template<typename T>
T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(QLatin1String(name));
}

QString plain(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// A wizard taken through the pages before the licence page.
struct LicenseWizard : PageFixture::Wizard
{
    // A constructor has no result to return, so a failed step just leaves page null and the test
    // learns of it through ready().
    LicenseWizard(Setup &setup, const QStringList &packages, qint64 marker)
    {
        QList<TestSupport::RepositoryPackage> written;
        for (const QString &line : packages)
            written.append(packageFrom(line));
        if (!start(setup, written, marker, { QStringLiteral("Z") })
            || !walkTo(PackageManagerCore::ComponentSelection)) {
            return;
        }
        // The maintenance tool installs what the user ticks.
        if (!core->isInstaller()) {
            ComponentModel *model = core->defaultComponentModel();
            // Ticks the first package written, so a maintenance row has to put the package whose
            // licences it expects at the front.
            model->setData(model->indexFromComponentName(written.first().name), Qt::Checked,
                           Qt::CheckStateRole);
        }
        walkTo(PackageManagerCore::LicenseCheck);
        // The page is fetched whether or not the last walk arrived, which is why ready() compares
        // the current id as well.
        page = qobject_cast<LicenseAgreementPage *>(wizard->page(PackageManagerCore::LicenseCheck));
    }

    bool ready() const { return page && wizard->currentId() == PackageManagerCore::LicenseCheck; }

    LicenseAgreementPage *page = nullptr;
};

} // namespace

class tst_LicenseAgreementPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test function builds a core.
    void initTestCase() { Tavlo::init(); }

    void collection_data();
    void collection();
    void acceptance();
    void links_data();
    void links();
};

void tst_LicenseAgreementPage::collection_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shown");

    const qint64 installer = BinaryMarker::Installer;
    // Alpha and beta share priority 2 and sort by name, gamma follows with 1, and delta and Zeta
    // come last with none. The text shown is that of the first entry, Alpha.
    QTest::newRow("priorities descending, names without case")
        << installer
        << QStringList{ "A|beta@2=b|Alpha@2=a", "B|gamma@1=g", "C|Zeta=z|delta=d" }
        << QStringList{ "Alpha", "beta", "gamma", "delta", "Zeta" } << "a";
    // As text "9" is greater than "10", so nine leads although ten has the larger number.
    QTest::newRow("priorities compare as text") << installer
                                                << QStringList{ "A|ten@10=t|nine@9=n" }
                                                << QStringList{ "nine", "ten" } << "n";
    QTest::newRow("one licence") << installer << QStringList{ "A|Only=the only one" }
                                 << QStringList{ "Only" } << "the only one";
    // The first in installation order wins: dependencies come first.
    QTest::newRow("same name, dependency first")
        << installer << QStringList{ "A>B|Shared=from A", "B|Shared=from B" }
        << QStringList{ "Shared" } << "from B";
    QTest::newRow("same name, the other way")
        << installer << QStringList{ "A|Shared=from A", "B>A|Shared=from B" }
        << QStringList{ "Shared" } << "from A";
    // The package is ticked in the component tree first; priority 2 then goes before 1, so the
    // text "2" is shown.
    QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager)
                                     << QStringList{ "A|two@2=2|one@1=1" }
                                     << QStringList{ "two", "one" } << "2";
}

// Every entry collects the licences afresh and leaves the core's
// collection empty.
void tst_LicenseAgreementPage::collection()
{
    QFETCH(qint64, marker);
    QFETCH(QStringList, packages);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);

    Setup setup;
    LicenseWizard licence(setup, packages, marker);
    QVERIFY(licence.ready());
    auto *list = child<QListWidget>(licence.page, "LicenseListWidget");
    auto *browser = child<QTextBrowser>(licence.page, "LicenseTextBrowser");
    QCOMPARE(listed(list), names);
    QCOMPARE(browser->toPlainText(), shown);
    QVERIFY(licence.core->sortedLicenses().isEmpty());

    // A single licence needs no list to choose from, so the list is hidden and the texts turn to
    // the singular.
    const bool one = names.size() == 1;
    QCOMPARE(list->isVisible(), !one);
    QCOMPARE(child<QLabel>(licence.page, "AcceptLicenseLabel")->text(),
             one ? "I accept the license." : "I accept the licenses.");
    QCOMPARE(plain(licence.page->subTitle()),
             one ? "Please read the following license agreement. You must accept the terms "
                   "contained in this agreement before continuing with the installation."
                 : "Please read the following license agreements. You must accept the terms "
                   "contained in these agreements before continuing with the installation.");

    if (list->count() > 1) {
        list->setCurrentRow(1);
        // Each item carries its licence text under UserRole, and selecting a row must bring that
        // text into the browser.
        QCOMPARE(browser->toPlainText(), list->item(1)->data(Qt::UserRole).toString());
    }
    // Entering again rebuilds the same list, not a doubled one.
    licence.wizard->back();
    PageFixture::clickNext(licence.wizard.get());
    QVERIFY(licence.ready());
    QCOMPARE(listed(list), names);
    if (QByteArray(QTest::currentDataTag()).startsWith("priorities descending"))
        PageFixture::saveScreenshot(licence.wizard.get(), QStringLiteral("licenses-several"));
    else if (one && shown == QLatin1String("the only one"))
        PageFixture::saveScreenshot(licence.wizard.get(), QStringLiteral("license-one"));
}

// Next follows the check box; the label toggles it; the state survives a
// visit of the page before; a script's info text shows above the list.
void tst_LicenseAgreementPage::acceptance()
{
    Setup setup;
    LicenseWizard licence(setup, { QStringLiteral("A|Only=text") }, BinaryMarker::Installer);
    QVERIFY(licence.ready());
    QAbstractButton *next = licence.wizard->button(QWizard::NextButton);
    auto *box = child<QCheckBox>(licence.page, "AcceptLicenseCheckBox");
    auto *label = child<QLabel>(licence.page, "AcceptLicenseLabel");
    // The box starts unticked and Next is closed, so nobody gets past the page without accepting.
    QVERIFY(!box->isChecked());
    QVERIFY(!next->isEnabled());

    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(next->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(!next->isEnabled());
    box->setChecked(true);
    QVERIFY(next->isEnabled());

    // Going back and forth enters the page a second time, which must not clear the box.
    licence.wizard->back();
    PageFixture::clickNext(licence.wizard.get());
    QVERIFY(licence.ready());
    QVERIFY(box->isChecked());
    QVERIFY(next->isEnabled());

    auto *info = child<QLabel>(licence.page, "LicenseInfoLabel");
    QVERIFY(!info->isVisible());
    // Called by name through the meta-object system, so setInfoText has to stay invokable. The
    // label is hidden until it has a text.
    QVERIFY(QMetaObject::invokeMethod(licence.page, "setInfoText",
                                      Q_ARG(QString, QStringLiteral("Read them all."))));
    QVERIFY(info->isVisible());
    QCOMPARE(info->text(), "Read them all.");
    PageFixture::saveScreenshot(licence.wizard.get(), QStringLiteral("license-accepted"));

    PageFixture::clickNext(licence.wizard.get());
    QCOMPARE(licence.wizard->currentId(), int(PackageManagerCore::ReadyForInstallation));
}

void tst_LicenseAgreementPage::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");

    QTest::newRow("http") << "http://example.org/license" << true;
    QTest::newRow("https") << "https://example.org/license" << true;
    QTest::newRow("mailto") << "mailto:legal@example.org" << true;
    // QUrl puts the scheme in lower case, so this address still reaches the handler registered for
    // https.
    QTest::newRow("HTTPS in capitals") << "HTTPS://example.org/license" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.org/license" << false;
    QTest::newRow("other scheme") << "smb://host/share/run.desktop" << false;
}

// A link activated in the text reaches the desktop only for http, https
// and mailto; the rest is logged and dropped.
void tst_LicenseAgreementPage::links()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);

    Setup setup;
    auto core = setup.makeCore(BinaryMarker::Installer, false);
    LicenseAgreementPage page(core.get());
    page.show();
    PageFixture::UrlRecorder recorder;
    // The refused schemes get a handler too; a link let through by mistake would then be recorded
    // instead of opening something on the machine.
    const QStringList schemes = { "http", "https", "mailto", "file", "ftp", "smb" };
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    auto *browser = child<QTextBrowser>(&page, "LicenseTextBrowser");
    browser->setHtml(QStringLiteral("<p>See <a href=\"%1\">the licence</a>.</p>").arg(url));
    // Starts after the page is built and filled, so the messages counted below come from the
    // activation.
    LogCollector::MessageCollector log;
    // Through the keyboard, the way a link is activated in the browser.
    browser->setFocus();
    // Tab moves the focus to the link and Return activates it.
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);

    // Done before the comparisons, because a failing QCOMPARE returns at once and would skip it.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(recorder.urls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(recorder.urls.first(), QUrl(url));
    const QStringList warnings = log.texts(QStringLiteral("tavlo.installer.installlog"), QtWarningMsg);
    // Each link ends in exactly one place: one recorded URL and no warning, or one warning that
    // names the URL and nothing recorded.
    QCOMPARE(warnings.size(), opened ? 0 : 1);
    if (!opened)
        QVERIFY2(warnings.first().contains(QUrl(url).toDisplayString()), qPrintable(warnings.first()));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_LicenseAgreementPage)

#include "tst_licenseagreementpage.moc"
