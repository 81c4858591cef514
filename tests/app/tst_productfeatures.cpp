/*
 * Builds installer and maintenance wizards inside the test process and checks what the product's
 * set-up changes in them: pages, titles, the mirror offer, the statistics question and the form
 * loader. A test makes a core with setUpCore(), hands it to makeWizard(), and then reads pages by
 * id and child widgets by object name. ProductFeatures::instance(), the page registry, the
 * resource tree and the stored settings outlive a single core, so several checks are there to
 * catch what an earlier set-up left behind. The tests that fetch use a repository on the local
 * disk and need the event loop to run, hence the QTRY macros. main() puts a temporary home in
 * place before the application object exists.
 */
#include "binarymarker.h"
#include "componentfixture.h"
#include "customuiloader.h"
#include "defaultinstall.h"
#include "formloader.h"
#include "init.h"
#include "installergui.h"
#include "introductionpage.h"
#include "maintenancegui.h"
#include "mirrorselectionwidget.h"
#include "packagemanagercore.h"
#include "packagemanagerpagefactory.h"
#include "productfeatures.h"
#include "productlinks.h"
#include "repository.h"
#include "repositorybuilder.h"
#include "resourcewriter.h"
#include "settings.h"
#include "telemetryconsent.h"
#include "telemetrystrings.h"
#include "trackerhome.h"
#include "welcomepage.h"
#include "wizardpages.h"
#include "wizardusageevents.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QResource>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>

#include <memory>

using namespace Tavlo;

namespace {

// Renders the widget as it is now into a PNG beside the test program. A folder or picture that
// cannot be written fails no test, and a rerun replaces the picture of the same name.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString directory = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(directory);
    widget->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A colored title without its markup.
QString plainText(const QString &html)
{
    // Input that holds markup around no text comes out as an empty string, which lets the subtitle
    // checks compare with an empty string whether or not color was applied.
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// Object names of the layout's labels top to bottom, "|" for a spacer.
QStringList layoutItems(const QLayout *layout)
{
    // Any widget is listed, not labels alone: the consent form turns up as TelemetryPluginForm. A
    // nested layout is neither spacer nor widget and leaves no entry.
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem())
            items << QStringLiteral("|");
        else if (item->widget())
            items << item->widget()->objectName();
    }
    return items;
}

// What the mirror widget shows, in order: "H:heading", "G:title", "B:text".
QStringList mirrorItems(const MirrorSelectionWidget &widget)
{
    QStringList items;
    // Expects the scroll area to exist with a content widget that has its layout; the search goes
    // through all levels below the widget.
    const QWidget *content = widget.findChild<QScrollArea *>(QStringLiteral("MirrorSelectionScrollArea"))->widget();
    const QLayout *layout = content->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Null for a spacer. qobject_cast passes null through, so a spacer matches neither branch
        // below and is left out.
        QWidget *shown = layout->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(shown)) {
            items << QStringLiteral("H:") + label->text();
        } else if (auto *box = qobject_cast<QGroupBox *>(shown)) {
            items << QStringLiteral("G:") + box->title();
            // Buttons come in the order they were added to the box, which is what makes the array
            // order of the JSON visible in the result.
            for (const QRadioButton *button : box->findChildren<QRadioButton *>())
                items << QStringLiteral("B:") + button->text();
        }
    }
    return items;
}

// Makes the run an offline-only installer while it lives, as an offline
// installer's metadata does.
class OfflineOnlyMetadata
{
public:
    // Writes the one-line configuration, compiles its folder to a resource file and mounts that
    // under /metadata. Each step that fails leaves isRegistered() false instead of reporting, so a
    // test that depends on the offline mode has to check it or something that follows from it.
    explicit OfflineOnlyMetadata(const QString &directory)
    {
        const QString config = directory + QStringLiteral("/offline/config");
        QDir().mkpath(config);
        QFile file(config + QStringLiteral("/config-internal.ini"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("[General]\nofflineOnly=true\n");
        // Flushes the buffered text to disk; the resource compiler below reads the file while this
        // object is still in scope.
        file.close();
        m_rcc = directory + QStringLiteral("/offline.rcc");
        QString error;
        if (TavloTools::compileResourceDirectory(directory + QStringLiteral("/offline"), m_rcc, &error))
            m_registered = QResource::registerResource(m_rcc, QStringLiteral("/metadata"));
    }
    ~OfflineOnlyMetadata()
    {
        if (m_registered)
            QResource::unregisterResource(m_rcc, QStringLiteral("/metadata"));
    }
    bool isRegistered() const { return m_registered; }

private:
    // Kept because unregistering needs the same file name and the same mount point as registering
    // did.
    QString m_rcc;
    bool m_registered = false;
};

// A core in the given run mode, set up as the start-up does.
std::unique_ptr<PackageManagerCore> setUpCore(const QString &mode,
                                              const QHash<QString, QString> &values = {})
{
    // The marker knows two kinds of run only. "updater" and "package manager" start with the
    // Uninstaller marker and are switched below; "uninstaller", like any unknown string, keeps
    // that marker with no switch.
    const qint64 marker = mode == QLatin1String("installer") ? qint64(BinaryMarker::Installer)
                                                             : qint64(BinaryMarker::Uninstaller);
    auto core = ComponentFixture::makeCore(marker, values);
    if (mode == QLatin1String("updater"))
        core->setUpdater();
    else if (mode == QLatin1String("package manager"))
        core->setPackageManager();
    // Comes last so that the set-up meets the core in its final mode; whether the welcome page is
    // registered depends on that mode.
    setUpProductFeatures(core.get());
    return core;
}

// The wizard gets a plain pointer and the caller keeps the core. Callers declare the core before
// the wizard, so the wizard is destroyed first.
std::unique_ptr<PackageManagerGui> makeWizard(PackageManagerCore *core)
{
    std::unique_ptr<PackageManagerGui> gui;
    // True for the "installer" mode alone; the other three modes share the maintenance wizard.
    if (core->isInstaller())
        gui.reset(new InstallerGui(core));
    else
        gui.reset(new MaintenanceGui(core));
    // Emitted by hand, and only after the constructor has finished, so that listeners find a
    // wizard whose pages exist.
    emit core->guiElementsReady();
    return gui;
}

} // namespace

// The product's own features: the welcome page, the mirror offer, the
// wizard's titles and the passage through the introduction page.
class tst_ProductFeatures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all test functions.
        QVERIFY(m_directory.isValid());
        Tavlo::init();
    }

    // Qt Test runs a slot once for each row that its namesake ending in _data adds, and calls the
    // slots in the order they are declared.
    void pageSets_data();
    void pageSets();
    void welcomeLabels_data();
    void welcomeLabels();
    void customisation_data();
    void customisation();
    void mirrorWidget_data();
    void mirrorWidget();
    void mirrorClicks();
    void useMirror_data();
    void useMirror();
    void passage();
    void mirrorOffer();
    void translations();
    void consentOnWelcomePage_data();
    void consentOnWelcomePage();
    void formLoader();

private:
    // A core whose default repository is served from a local directory,
    // or points at nothing when dead is set; the mirror list beside it
    // offers the local directory.
    std::unique_ptr<PackageManagerCore> fetchingInstaller(const QString &directory, bool dead);

    QTemporaryDir m_directory;
};

// The mode strings are those setUpCore() compares with; a misspelt one would quietly run as the
// plain maintenance tool.
void tst_ProductFeatures::pageSets_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("welcome");
    QTest::newRow("installer") << "installer" << true;
    QTest::newRow("maintenance tool") << "uninstaller" << false;
    QTest::newRow("updater") << "updater" << false;
    QTest::newRow("package manager") << "package manager" << false;
}

// Only an installer registers and shows the welcome page, in front of the
// introduction page; a second set-up does not register it twice.
void tst_ProductFeatures::pageSets()
{
    QFETCH(QString, mode);
    QFETCH(bool, welcome);
    auto core = setUpCore(mode);
    // setUpCore() has already run the set-up once for this core.
    setUpProductFeatures(core.get());
    // The registry is reached without a core and so is shared by the rows. A page left from the
    // installer row would count as 1 in the maintenance rows, which expect 0.
    QCOMPARE(WizardPages::registeredPages().count(WelcomePage::Id), welcome ? 1 : 0);
    auto gui = makeWizard(core.get());
    const QList<int> ids = gui->pageIds();
    QCOMPARE(ids.contains(WelcomePage::Id), welcome);
    if (welcome) {
        // QWizard keeps its pages sorted by id, so being first means that the welcome page has the
        // lowest id.
        QCOMPARE(ids.first(), WelcomePage::Id);
        QCOMPARE(gui->page(WelcomePage::Id)->objectName(), QStringLiteral("WelcomePage"));
    }
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(TAVLO_VERSION));
}

// The rows differ in two things: the offline installer has no InfoLabelTypicalInstallation, and
// its greeting says Offline. The "|" entry is the spacer as layoutItems() writes it.
void tst_ProductFeatures::welcomeLabels_data()
{
    QTest::addColumn<bool>("offlineOnly");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("welcome");
    QTest::newRow("online") << false
        << QStringList{ "WelcomeLabel", "InfoLabelSetup", "InstallDocLabel", "InfoLabelTypicalInstallation",
                        "InfoLabelNext", "|", "WexelInfoLabel" }
        << "Welcome to the Sample SDK Online Installer";
    QTest::newRow("offline only") << true
        << QStringList{ "WelcomeLabel", "InfoLabelSetup", "InstallDocLabel", "InfoLabelNext", "|",
                        "WexelInfoLabel" }
        << "Welcome to the Sample SDK Offline Installer";
}

void tst_ProductFeatures::welcomeLabels()
{
    QFETCH(bool, offlineOnly);
    QFETCH(QStringList, items);
    QFETCH(QString, welcome);
    // Declared before the metadata, so it is destroyed after it: the resource is unregistered
    // before the folder with its file goes.
    QTemporaryDir directory;
    std::unique_ptr<OfflineOnlyMetadata> offline;
    if (offlineOnly) {
        // Registered before the core is made, so the core finds the setting whether it reads it at
        // once or later.
        offline = std::make_unique<OfflineOnlyMetadata>(directory.path());
        QVERIFY(offline->isRegistered());
    }
    auto core = setUpCore(QStringLiteral("installer"), { { QStringLiteral("ProductName"), QStringLiteral("Sample SDK") } });
    // Confirms that the metadata took effect before any label is judged by it.
    QCOMPARE(core->isOfflineOnly(), offlineOnly);
    auto gui = makeWizard(core.get());
    // Until a restart or the first show, a QWizard has no current page and the page has not been
    // initialised. This starts it without opening a window.
    gui->restart();
    auto *page = qobject_cast<WelcomePage *>(gui->page(WelcomePage::Id));
    QVERIFY(page);
    QCOMPARE(gui->currentId(), WelcomePage::Id);

    QCOMPARE(layoutItems(page->layout()), items);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("WelcomeLabel"))->text(), welcome);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("InfoLabelSetup"))->text(),
             QStringLiteral("Setup will guide you through the installation of Sample SDK."));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("InfoLabelNext"))->text(),
             QStringLiteral("Select Next to continue."));
    // No space after the colon: these labels write the style that way, while the link in the
    // mirror widget has one.
    const QString color = QStringLiteral("color:") + QLatin1String(ProductLinks::LINK_COLOR);
    for (const char *name : { "InstallDocLabel", "WexelInfoLabel" }) {
        const QLabel *label = page->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label->text().contains(color), qPrintable(label->text()));
        QVERIFY(label->openExternalLinks());
        QCOMPARE(label->textFormat(), Qt::RichText);
    }
    QVERIFY(page->findChild<QLabel *>(QStringLiteral("WexelInfoLabel"))->text()
                .contains(QLatin1String(ProductLinks::TEST_FRAMEWORK_URL)));
    QCOMPARE(page->title(), QStringLiteral("Welcome"));
    // QWizard shows the commit button in place of Next on a commit page, here relabelled to read
    // Next. That is why the tests leave this page through CommitButton.
    QVERIFY(page->isCommitPage());
    QVERIFY(page->isSettingsButtonWanted());
    QCOMPARE(page->buttonText(QWizard::CommitButton), QStringLiteral("&Next"));
    QCOMPARE(page->layout()->contentsMargins().left(), 0);

    // A restart initialises the page again.
    gui->restart();
    // Called directly as well, on top of the restart, so the page has been initialised more than
    // once since it was built.
    page->initializePage();
    QCOMPARE(layoutItems(page->layout()), items);
    // Counts labels that are still children of the page even if they have left the layout, which
    // the check above would miss. The spacer is the one entry that is no label: 7 entries mean 6
    // labels online, 6 mean 5 offline.
    QCOMPARE(page->findChildren<QLabel *>().count(), items.count() - 1);

    gui->resize(800, 560);
    gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui.get()));
    // The row's name becomes part of the file name with its spaces replaced: "offline only" gives
    // welcomepage-offline-only.png.
    saveScreenshot(gui.get(), QStringLiteral("welcomepage-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
}

// An empty targetTitle does not stand for an empty title: it means that the target directory page
// must not be called "Installation options".
void tst_ProductFeatures::customisation_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("offlineOnly");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<bool>("introductionListed");
    QTest::addColumn<QString>("targetTitle");
    QTest::newRow("online installer") << "installer" << false << "Demo Online Installer" << false
                                      << "Installation options";
    QTest::newRow("offline installer") << "installer" << true << "Demo Offline Installer" << false
                                       << "";
    QTest::newRow("maintenance tool") << "uninstaller" << false << "Demo Maintenance Tool" << true << "";
    QTest::newRow("updater") << "updater" << false << "Demo Maintenance Tool" << true << "";
    QTest::newRow("package manager") << "package manager" << false << "Demo Maintenance Tool" << true << "";
}

// Titles and page-list entries per run mode; the selection and licence
// pages lose their subtitles on every entry.
void tst_ProductFeatures::customisation()
{
    QFETCH(QString, mode);
    QFETCH(bool, offlineOnly);
    QFETCH(QString, windowTitle);
    QFETCH(bool, introductionListed);
    QFETCH(QString, targetTitle);
    QTemporaryDir directory;
    std::unique_ptr<OfflineOnlyMetadata> offline;
    if (offlineOnly)
        offline = std::make_unique<OfflineOnlyMetadata>(directory.path());
    auto core = setUpCore(mode, { { QStringLiteral("Title"), QStringLiteral("Demo") } });
    // The wizard is not restarted in this test, so titles and list entries have to be right once
    // it is built and guiElementsReady has been emitted.
    auto gui = makeWizard(core.get());
    // The "Title" value is the first part and the run mode supplies the rest: "Demo" becomes "Demo
    // Online Installer" or "Demo Maintenance Tool".
    QCOMPARE(gui->windowTitle(), windowTitle);

    auto *intro = qobject_cast<IntroductionPage *>(gui->page(PackageManagerCore::Introduction));
    QVERIFY(intro);
    QCOMPARE(intro->showOnPageList(), introductionListed);
    // The message is empty exactly where the page is not listed, which is in both installer rows;
    // the maintenance modes list the page and show a text.
    QCOMPARE(intro->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text().isEmpty(), !introductionListed);

    // Back follows the introduction page's completeness.
    intro->setComplete(false);
    QVERIFY(!gui->button(QWizard::BackButton)->isEnabled());
    intro->setComplete(true);
    QVERIFY(gui->button(QWizard::BackButton)->isEnabled());

    // page() gives null for an id the wizard does not have, and the cast keeps it null. The block
    // is then skipped and the row does not fail, which lets one test serve all modes.
    if (auto *selection = qobject_cast<PackageManagerPage *>(gui->page(PackageManagerCore::ComponentSelection))) {
        QVERIFY2(selection->title().contains(QLatin1String("Customize")), qPrintable(selection->title()));
        // Puts a subtitle there first, so that the empty one afterwards shows that it was cleared
        // on entry and not merely never set.
        selection->setSubTitle(QStringLiteral("x"));
        // Emitted directly, since the wizard is not walked to this page; it stands for one entry.
        emit selection->entered();
        QCOMPARE(plainText(selection->subTitle()), QString());
    }
    if (auto *target = qobject_cast<PackageManagerPage *>(gui->page(PackageManagerCore::TargetDirectory))) {
        if (targetTitle.isEmpty()) {
            QVERIFY(!target->title().contains(QLatin1String("Installation options")));
        } else {
            QVERIFY2(target->title().contains(targetTitle), qPrintable(target->title()));
            QCOMPARE(plainText(target->subTitle()), QString());
        }
    }
    if (auto *licence = qobject_cast<PackageManagerPage *>(gui->page(PackageManagerCore::LicenseCheck))) {
        licence->setSubTitle(QStringLiteral("x"));
        emit licence->entered();
        // True for the online installer alone. In the offline installer and in the maintenance
        // modes that have this page, the "x" set above must survive the entry.
        QCOMPARE(plainText(licence->subTitle()).isEmpty(), !offlineOnly && mode == QLatin1String("installer"));
    }
}

// The JSON maps a heading to named groups, and each group to an array of mirrors with Organization
// and Address. Expected items use the prefixes of mirrorItems().
void tst_ProductFeatures::mirrorWidget_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << QByteArray("{}") << QStringList();
    // QJsonObject hands out its keys sorted, so America precedes Europe and East precedes North
    // whatever the text says. Arrays keep their order, so B stays before A.
    QTest::newRow("key and array order")
        << QByteArray(R"({"Europe": {"North": [{"Organization": "B", "Address": "http://b"},
                                               {"Organization": "A", "Address": "http://a"}],
                                     "East": [{"Organization": "C", "Address": "http://c"}]},
                          "America": {"All": [{"Organization": "D", "Address": "http://d"}]}})")
        << QStringList{ "H:America", "G:All", "B:D http://d", "H:Europe", "G:East", "B:C http://c",
                        "G:North", "B:B http://b", "B:A http://a" };
    // A heading is shown as soon as its object has an entry, even if no group comes of it: East is
    // an empty array and West is no array.
    QTest::newRow("heading with empty groups")
        << QByteArray(R"({"Asia": {"East": [], "West": "none"}})") << QStringList{ "H:Asia" };
    // Nothing appears for a value that is no object, nor for an object without entries, such as
    // Mars.
    QTest::newRow("heading not an object")
        << QByteArray(R"({"Asia": [1, 2], "Moon": "x", "Mars": {}})") << QStringList();
    QTest::newRow("missing organization")
        << QByteArray(R"({"H": {"G": [{"Address": "http://x", "Other": 1}, 5]}})")
        << QStringList{ "H:H", "G:G", "B: http://x", "B: " };
}

void tst_ProductFeatures::mirrorWidget()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, items);
    const MirrorSelectionWidget widget(QJsonDocument::fromJson(json).object());
    QCOMPARE(widget.objectName(), QStringLiteral("MirrorSelectionWidget"));
    QCOMPARE(mirrorItems(widget), items);
    const auto *info = widget.findChild<QLabel *>(QStringLiteral("MirrorSelectionInfoLabel"));
    QVERIFY(info);
    // The two spaces before --mirror belong to the expected text.
    QVERIFY(info->text().contains(QLatin1String("The mirror can also be set from terminal using option  --mirror")));
    // Passing both values to one arg() call fills them in a single pass, so a percent sequence
    // inside the address is not taken for the second placeholder.
    QVERIFY(info->text().contains(QStringLiteral("href=\"%1\" style=\"color: %2;")
                                      .arg(QLatin1String(ProductLinks::MIRROR_LIST_URL),
                                           QLatin1String(ProductLinks::LINK_COLOR))));
}

// One mirror checked among all groups; every click reports, also on the
// checked one.
void tst_ProductFeatures::mirrorClicks()
{
    // One mirror in each of two groups, so the two buttons sit in different group boxes.
    MirrorSelectionWidget widget(QJsonDocument::fromJson(R"({"H": {"A": [{"Organization": "One", "Address": "http://one"}],
        "B": [{"Organization": "Two", "Address": "http://two"}]}})").object());
    QSignalSpy selected(&widget, &MirrorSelectionWidget::mirrorSelected);
    widget.resize(480, 260);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QList<QRadioButton *> buttons = widget.findChildren<QRadioButton *>();
    QCOMPARE(buttons.count(), 2);
    // Radio buttons exclude each other by themselves only under the same parent. Across the boxes
    // it takes this common button group.
    QVERIFY(widget.findChild<QButtonGroup *>(QStringLiteral("MirrorSelectionGroupBox"))->exclusive());
    buttons.at(0)->click();
    buttons.at(1)->click();
    buttons.at(1)->click();
    QVERIFY(!buttons.at(0)->isChecked());
    QVERIFY(buttons.at(1)->isChecked());
    // Three clicks, three reports. The third click changes no button's state, so a report tied to
    // toggling would give 2.
    QCOMPARE(selected.count(), 3);
    // The signal carries the bare address, which the button keeps in a property because its text
    // also has the organization in it.
    QCOMPARE(selected.at(0).at(0).toString(), buttons.at(0)->property("address").toString());
    QCOMPARE(selected.at(1).at(0).toString(), buttons.at(1)->property("address").toString());
    QCOMPARE(selected.at(2).at(0).toString(), selected.at(1).at(0).toString());
    // Without the property both sides of the comparisons above would be empty strings and equal;
    // two different addresses rule that out.
    QVERIFY(selected.at(0).at(0) != selected.at(1).at(0));
    saveScreenshot(&widget, QStringLiteral("mirrorselectionwidget"));
}

// A mirror replaces scheme, host and port; the repository's own path and query stay. The rows
// "relative", "not a URL" and "empty" expect the repositories unchanged.
void tst_ProductFeatures::useMirror_data()
{
    QTest::addColumn<QStringList>("repositories");
    QTest::addColumn<QString>("mirror");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("host and port") << QStringList{ "https://dl.example/sdk/repo?x=1", "http://127.0.0.1:1/other" }
        << "http://mirror.example:8080"
        << QStringList{ "http://mirror.example:8080/other", "http://mirror.example:8080/sdk/repo?x=1" };
    // The mirror's path goes in front and its trailing slashes are dropped: /pub// and /sdk/repo
    // make /pub/sdk/repo.
    QTest::newRow("mirror path in front") << QStringList{ "https://dl.example/sdk/repo" }
        << "https://mirror.example/pub//" << QStringList{ "https://mirror.example/pub/sdk/repo" };
    QTest::newRow("local directory") << QStringList{ "http://127.0.0.1:1/repo" }
        << "file:///srv/mirror" << QStringList{ "file:///srv/mirror/repo" };
    // Without a scheme the text parses as a relative address, which names no server to go to.
    QTest::newRow("relative") << QStringList{ "https://dl.example/a" } << "mirror.example/pub"
        << QStringList{ "https://dl.example/a" };
    QTest::newRow("not a URL") << QStringList{ "https://dl.example/a" } << "http://exa mple:x"
        << QStringList{ "https://dl.example/a" };
    QTest::newRow("empty") << QStringList{ "https://dl.example/a" } << ""
        << QStringList{ "https://dl.example/a" };
}

// The default repositories follow a mirror; what is no absolute address
// changes nothing and says why.
void tst_ProductFeatures::useMirror()
{
    QFETCH(QStringList, repositories);
    QFETCH(QString, mirror);
    QFETCH(QStringList, expected);
    auto core = ComponentFixture::makeCore();
    // A set has no fixed order, so both lists are sorted before they are compared at the end.
    QSet<Repository> set;
    for (const QString &url : repositories)
        set.insert(Repository(QUrl(url), true, false));
    core->settings().setDefaultRepositories(set);
    QString error;
    const bool used = ProductFeatures::useMirror(core.get(), mirror, &error);
    // Compares the lists in the order written in the row, before any sorting. A row that expects
    // no change must therefore repeat its repositories in the same order.
    QCOMPARE(used, expected != repositories);
    // The error text is filled in exactly when the mirror was refused.
    QCOMPARE(error.isEmpty(), used);
    QStringList urls;
    for (const Repository &repository : core->settings().defaultRepositories()) {
        urls << repository.url().toString();
        QVERIFY(repository.isDefault());
    }
    urls.sort();
    expected.sort();
    QCOMPARE(urls, expected);
}

// Returns null when the repository or the mirror list cannot be written, so callers check the core
// before they use it.
std::unique_ptr<PackageManagerCore> tst_ProductFeatures::fetchingInstaller(const QString &directory, bool dead)
{
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("A");
    package.displayName = package.name;
    package.archives.clear();
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    // The last folder has to be called repo: the mirror list offers the served folder, and the
    // path /repo of the dead address is appended to it when that mirror is chosen.
    if (!TestSupport::RepositoryBuilder::write(spec, directory + QStringLiteral("/served/repo")))
        return nullptr;
    QFile list(directory + QStringLiteral("/mirrors.json"));
    if (!list.open(QIODevice::WriteOnly))
        return nullptr;
    list.write(QStringLiteral(R"({"Local": {"Disk": [{"Organization": "Here", "Address": "%1"}]}})")
                   .arg(QUrl::fromLocalFile(directory + QStringLiteral("/served")).toString()).toUtf8());
    // Closed so that the list is complete on disk before the introduction page may read it.
    list.close();

    auto core = setUpCore(QStringLiteral("installer"), { { QStringLiteral("TargetDir"), directory + QStringLiteral("/target") } });
    ProductFeatures::instance().setMirrorListPath(list.fileName());
    // Gives each test a cache of its own in its temporary folder, so nothing fetched by another
    // run can answer for the repository.
    core->settings().setLocalCachePath(directory + QStringLiteral("/cache"));
    // The dead address is on the loopback interface, so the failure does not depend on a network
    // being there.
    const QUrl repository = dead ? QUrl(QStringLiteral("http://127.0.0.1:1/repo"))
                                 : QUrl::fromLocalFile(directory + QStringLiteral("/served/repo"));
    core->settings().setDefaultRepositories({ Repository(repository, true, false) });
    return core;
}

// Next on the welcome page passes the introduction page while it fetches,
// under the welcome page's title and with Back disabled; Back from the page
// after it returns to the welcome page. The core hears of the changes in
// their order.
void tst_ProductFeatures::passage()
{
    QTemporaryDir directory;
    auto core = fetchingInstaller(directory.path(), false);
    QVERIFY(core);
    auto gui = makeWizard(core.get());
    // Attached before the restart, so the arrival on the welcome page is recorded as the first
    // change.
    QSignalSpy changes(core.get(), &PackageManagerCore::currentPageChanged);
    auto *intro = qobject_cast<IntroductionPage *>(gui->page(PackageManagerCore::Introduction));
    QString titleWhileFetching;
    // Starts with the opposite of the expected value, and the title starts empty; if the signal
    // never came, both checks below would fail.
    bool backWhileFetching = true;
    // The state is sampled from inside the fetch, because the wizard has already moved past the
    // introduction page when the wait below ends.
    connect(core.get(), &PackageManagerCore::startAllComponentsReset, this, [&]() {
        titleWhileFetching = intro->title();
        backWhileFetching = gui->button(QWizard::BackButton)->isEnabled();
    });
    gui->restart();
    gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui.get()));
    QCOMPARE(gui->currentId(), WelcomePage::Id);

    gui->button(QWizard::CommitButton)->click();
    // The fetch and the step onward both need events to be processed; the macro keeps the event
    // loop running until the page is reached or its time is up.
    QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
    QVERIFY2(titleWhileFetching.contains(QLatin1String("Welcome")), qPrintable(titleWhileFetching));
    QVERIFY(!backWhileFetching);
    const QList<int> forward{ WelcomePage::Id, PackageManagerCore::Introduction, PackageManagerCore::TargetDirectory };
    QList<int> seen;
    for (const QList<QVariant> &change : qAsConst(changes))
        seen << change.at(0).toInt();
    // An exact match, so a page entered twice or a change reported twice fails as well.
    QCOMPARE(seen, forward);

    QVERIFY(gui->button(QWizard::BackButton)->isEnabled());
    gui->button(QWizard::BackButton)->click();
    QTRY_COMPARE(gui->currentId(), WelcomePage::Id);
    // Three changes on the way forward and two from the one click on Back: the introduction page
    // at index 3, then the welcome page at index 4.
    QCOMPARE(changes.count(), 5);
    QCOMPARE(changes.at(3).at(0).toInt(), int(PackageManagerCore::Introduction));
    QCOMPARE(changes.at(4).at(0).toInt(), WelcomePage::Id);
    // Nothing clicks on by itself afterwards.
    QTest::qWait(100);
    // A wizard that went on from the introduction page by itself when it was entered backwards
    // would have left the welcome page again by now.
    QCOMPARE(gui->currentId(), WelcomePage::Id);
}

// A failed fetch offers the mirrors on the introduction page once; picking
// one repoints the default repositories and enables Next, and the next fetch
// goes on through the mirror.
void tst_ProductFeatures::mirrorOffer()
{
    QTemporaryDir directory;
    auto core = fetchingInstaller(directory.path(), true);
    QVERIFY(core);
    auto gui = makeWizard(core.get());
    gui->resize(800, 560);
    gui->restart();
    gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui.get()));
    gui->button(QWizard::CommitButton)->click();

    auto *intro = gui->page(PackageManagerCore::Introduction);
    // The widget does not exist until the fetch has failed, so its creation is awaited first and
    // its visibility after that.
    QTRY_VERIFY(intro->findChild<MirrorSelectionWidget *>());
    auto *mirrors = intro->findChild<MirrorSelectionWidget *>();
    QTRY_VERIFY(mirrors->isVisible());
    QCOMPARE(gui->currentId(), int(PackageManagerCore::Introduction));
    // Trying again makes no sense before a mirror is picked, so Next stays disabled up to the
    // click below.
    QVERIFY(!gui->button(QWizard::NextButton)->isEnabled());
    saveScreenshot(gui.get(), QStringLiteral("introductionpage-mirrors"));

    auto *button = mirrors->findChild<QRadioButton *>();
    QVERIFY(button);
    button->click();
    QVERIFY(gui->button(QWizard::NextButton)->isEnabled());
    const QSet<Repository> repositories = core->settings().defaultRepositories();
    // The mirror takes the place of the dead repository and is not added beside it.
    QCOMPARE(repositories.count(), 1);
    QCOMPARE(repositories.begin()->url(), QUrl::fromLocalFile(directory.filePath(QStringLiteral("served/repo"))));

    // The introduction page is left through the ordinary Next button, unlike the welcome page. The
    // click starts the second fetch.
    gui->button(QWizard::NextButton)->click();
    QTRY_COMPARE(gui->currentId(), int(PackageManagerCore::TargetDirectory));
    QVERIFY(!mirrors->isVisible());
    // The widget is hidden and stays a child of the page, so one instance must be left, not a
    // second one made by the second fetch.
    QCOMPARE(intro->findChildren<MirrorSelectionWidget *>().count(), 1);
}

// A language without a file stays English; the product's resources are there.
void tst_ProductFeatures::translations()
{
    auto core = setUpCore(QStringLiteral("installer"));
    // False is the expected answer for a language that has no file, not a failure of the set-up.
    QVERIFY(!ProductFeatures::instance().loadExtensionsTranslations(QLocale(QLocale::German)));
    QVERIFY(QFile::exists(QStringLiteral(":/assets/Customize-normal.png")));
    // The tracker's configuration names the kind of device and platform only.
    QFile conf(QStringLiteral(":/qtovalo.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    // Compares the whole object, so any further key in the configuration fails the test.
    QCOMPARE(QJsonDocument::fromJson(conf.readAll()).object(),
             (QJsonObject{ { "device_screen_type", "NON_TOUCH" }, { "platform", "app" } }));
}

// Only the two known values count as a decision. An empty string here means that no value is
// stored, and "Detailed" is treated like that: the page stays incomplete.
void tst_ProductFeatures::consentOnWelcomePage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("complete");
    QTest::newRow("undecided") << "" << false;
    QTest::newRow("other value") << "Detailed" << false;
    QTest::newRow("refused") << TelemetryStrings::STATISTICS_VALUE_DISABLED << true;
    QTest::newRow("given") << TelemetryStrings::STATISTICS_VALUE_ENABLED << true;
}

// With a collector named, the welcome page asks above its last line, waits
// for a choice and applies it when it is left.
void tst_ProductFeatures::consentOnWelcomePage()
{
    QFETCH(QString, stored);
    QFETCH(bool, complete);
    // Both applications get the same starting state, so neither can bring in a decision the row
    // does not name.
    for (const char *application : { TelemetryStrings::TOOLS_APPLICATION, TelemetryStrings::CREATOR_APPLICATION }) {
        QSettings settings{ QLatin1String(TelemetryStrings::ORGANIZATION), QLatin1String(application) };
        // Each row ends with a refusal being stored, which would otherwise decide the next row.
        // The object goes out of scope at the end of the loop body, which writes its changes out.
        settings.clear();
        if (!stored.isEmpty())
            settings.setValue(QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY), stored);
    }
    QTemporaryDir directory;
    QFile config(directory.filePath(QStringLiteral("config.xml")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<Installer><Name>Demo</Name><Version>1.0.0</Version>"
                 "<UsageStatisticsServer>localhost:1</UsageStatisticsServer>"
                 "<UsageStatisticsToken>secret</UsageStatisticsToken></Installer>");
    config.close();
    auto core = setUpCore(QStringLiteral("installer"));
    // Replaces the settings after the set-up but before the wizard is made, so the collector is
    // known by the time the welcome page is built and initialised.
    core->settings() = Settings::fromFileAndPrefix(config.fileName(), directory.path(), Settings::Strict);
    auto gui = makeWizard(core.get());
    gui->resize(800, 560);
    gui->restart();
    auto *page = gui->page(WelcomePage::Id);
    // The online list of welcomeLabels_data() with one entry more, the form in front of
    // InfoLabelNext.
    QCOMPARE(layoutItems(page->layout()),
             (QStringList{ "WelcomeLabel", "InfoLabelSetup", "InstallDocLabel", "InfoLabelTypicalInstallation",
                           "TelemetryPluginForm", "InfoLabelNext", "|", "WexelInfoLabel" }));
    QCOMPARE(page->isComplete(), complete);
    // QWizard enables the button from the page's isComplete(), so an undecided user cannot go on.
    QCOMPARE(gui->button(QWizard::CommitButton)->isEnabled(), complete);
    // One row is enough for the picture. The other rows never show the wizard, and clicking works
    // on hidden buttons too as long as they are enabled.
    if (stored.isEmpty()) {
        gui->show();
        QVERIFY(QTest::qWaitForWindowExposed(gui.get()));
        saveScreenshot(gui.get(), QStringLiteral("welcomepage-consent"));
    }

    // Refusing starts no tracker, whatever was stored.
    QSignalSpy completeChanged(page, &QWizardPage::completeChanged);
    page->findChild<QRadioButton *>(QStringLiteral("disableStatisticRadioButton"))->click();
    // One report in every row, also in those where the page was complete before the click.
    QCOMPARE(completeChanged.count(), 1);
    QVERIFY(page->isComplete());
    QVERIFY(gui->button(QWizard::CommitButton)->isEnabled());
    // The click alone applies nothing; the value is still empty here and becomes "false" only when
    // the page has been left.
    QCOMPARE(core->value(QLatin1String(TelemetryStrings::APPROVED_VALUE)), QString());
    gui->button(QWizard::CommitButton)->click();
    QTRY_VERIFY(gui->currentId() != WelcomePage::Id);
    QCOMPARE(core->value(QLatin1String(TelemetryStrings::APPROVED_VALUE)), QStringLiteral("false"));
    QCOMPARE(TelemetryConsent::statisticsCollectionKey(), QLatin1String(TelemetryStrings::STATISTICS_VALUE_DISABLED));
    // Holds in the row "given" too: the refusal overrides the consent that was stored.
    QVERIFY(!ProductFeatures::instance().consent()->trackerConfigurator());
}

// The components' forms are loaded by the product's loader, whose product
// selections reach the usage events of the same set-up, in every mode.
void tst_ProductFeatures::formLoader()
{
    // One installer mode and one maintenance mode; the core of each round is gone before the next
    // is set up.
    for (const char *mode : { "installer", "updater" }) {
        auto core = setUpCore(QLatin1String(mode));
        ProductFeatures &features = ProductFeatures::instance();
        // Made when a form is first loaded, not by the set-up.
        QVERIFY(!QCoreApplication::instance()->findChild<CustomUiLoader *>(
            QString(), Qt::FindDirectChildrenOnly));
        // Asking for the loader is what creates it, and the loader handed out must be the very one
        // ProductFeatures holds.
        QUiLoader *loader = Tavlo::FormLoader::loader();
        QVERIFY(loader);
        QCOMPARE(loader, features.formLoader());
        // Created without a parent, so the unique pointer is its only owner.
        std::unique_ptr<QWidget> widget(features.formLoader()->createWidget(QStringLiteral("DefaultInstall"),
                                                                           nullptr, QStringLiteral("Products")));
        auto *products = qobject_cast<DefaultInstall *>(widget.get());
        QVERIFY(products);
        // Disconnecting tells whether the connection was there.
        QVERIFY(QObject::disconnect(products, &DefaultInstall::selectedChanged, features.usageEvents(),
                                    &WizardUsageEvents::customInstallFrameSelected));
    }
    // A second set-up replaces the loader; the old one is gone.
    QPointer<CustomUiLoader> first = ProductFeatures::instance().formLoader();
    auto core = setUpCore(QStringLiteral("installer"));
    // A QPointer turns null when its object is deleted, so this proves the deletion and not just
    // the replacement.
    QVERIFY(!first);
    // The general access point must follow to the new loader, since the one it gave out before no
    // longer exists.
    QCOMPARE(Tavlo::FormLoader::loader(), ProductFeatures::instance().formLoader());
}

// Written out because QTEST_MAIN leaves no room for a step ahead of the application object.
int main(int argc, char *argv[])
{
    // The stored decision and the tracker's files stay in a home of the test.
    QTemporaryDir home;
    // Giving up here keeps the tests from clearing and rewriting the settings of the user who runs
    // them.
    if (!useTrackerHome(home))
        return 1;
    // Declared after the home, so it is destroyed before the folder is removed.
    QApplication application(argc, argv);
    tst_ProductFeatures test;
    // The result is zero when all tests passed, which makes it fit as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_productfeatures.moc"
